// SPDX-License-Identifier: MIT
// TFiler: what the stored-form reader and writer offer an object for stored values that its
// property table does not describe.
//
// An object lists such values in its DefineProperties, one DefineProperty call each, with the
// two functions that turn the value into a text and back. The writer stores each one that has
// data as a quoted text after the object's published properties, under the object's path like
// a published property (a value Style defined by the object behind Caption is written
// "Caption.Style = 'bold'"); the reader hands the text of a stored value of that name to its
// reading function, in stored order with the other properties.
#pragma once

#include <string>
#include <string_view>

#include <quorlin/rtl/Export.h>

namespace quorlin {

class TPersistent;

class QUORLIN_API TFiler {
 public:
  // Sets the defined value of Instance from the stored Text; may raise, and the reader passes
  // that on.
  using TReaderProc = void (*)(TPersistent& Instance, const std::string& Text);
  // The text to store for the defined value of Instance.
  using TWriterProc = std::string (*)(const TPersistent& Instance);

  TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;
  virtual ~TFiler() = default;

  // Defines the stored value Name of the object being filed. HasData tells the writer whether
  // to store it now (false, say, while it holds its default); the reader ignores it.
  // REQUIRES: ReadData and WriteData are set. The writer raises EWriteError when Name is not
  // a name of the form, is a published property of the object, or is defined twice.
  virtual void DefineProperty(std::string_view Name, TReaderProc ReadData, TWriterProc WriteData,
                              bool HasData) = 0;

 protected:
  // Asks Instance to define its stored values to this filer (its DefineProperties).
  void DefinePropertiesOf(const TPersistent& Instance);
};

}  // namespace quorlin

// SPDX-License-Identifier: MIT
// The stored form of a root component: a text that names the root, the components it owns,
// and their persisted properties, for example
//
//   object DataModule1: TDataModule1
//     object IdNetworkCalculator1: TIdNetworkCalculator
//       NetworkAddress.AsString = '0.0.0.0'
//       NetworkMask.AsString = '255.255.255.255'
//     end
//   end
//
// A value is a decimal whole number, a quoted text ('' stands for one quote; #nn adds the
// character with that decimal code below 128, and quoted parts and codes may follow each other),
// or a name (an event handler's). A dotted property path is resolved through object-typed
// properties. Properties are found through the classes' property tables.
#pragma once

#include <string>
#include <string_view>

#include <quorlin/rtl/Component.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

// Reads FormText into Root. Objects nest at most 32 levels deep. First the whole text is parsed,
// then every component it names is created (through Root's field table, owned by Root), then the
// properties are applied in stored order. Raises EReadError, naming the line, for a text that is
// malformed, for a class that is not the one declared, and for an unknown component, property or
// handler; what a property's setter raises is passed on as it is. Components created before a
// failure stay owned by Root.
QUORLIN_API void ReadComponentRes(std::string_view FormText, TComponent& Root);

// Writes the stored form of Root and the components it owns: persisted properties only, an
// ordinal property at its default left out, an object-typed property as its own persisted
// properties, then the values each object defines that have data. Event handlers set in code
// have no name to store and are not written.
// What it writes, ReadComponentRes reads back into a like root with the same state. So it
// raises EWriteError, and writes nothing, for a root that the reader could not rebuild: Root
// or a component without a name or with one that is not a name of the form (an ASCII letter or
// "_", then letters, digits and "_"), a component for which Root declares no field of its name
// and class, two components of one name (letter case ignored), a component owned by one of
// Root's components rather than by Root, an ordinal outside its property's range, and a
// defined value whose name is no identifier, is published too or is defined twice.
QUORLIN_API std::string WriteComponentRes(const TComponent& Root);

}  // namespace quorlin

// SPDX-License-Identifier: MIT
// TIpProperty: one IPv4 address (or mask) held as four bytes and kept readable and writable
// through synchronised views: single bytes, single bits, one 32-bit number, dotted-quad text
// and 32-character binary text. Every write that really changes the value tells OnChange once;
// a write of the value already held tells nobody.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <quorlin/rtl/Export.h>
#include <quorlin/rtl/NotifySlot.h>
#include <quorlin/rtl/Persistent.h>

namespace quorlin {

// The classification of an address; ordinal order is part of the interface.
enum TIdIPAddressType {
  IPLocalHost,
  IPLocalNetwork,
  IPReserved,
  IPInternetHost,
  IPPrivateNetwork,
  IPLoopback,
  IPMulticast,
  IPFutureUse,
  IPGlobalBroadcast,
};

class QUORLIN_API TIpProperty : public TPersistent {
 public:
  // The value 0.0.0.0, writable, with no handler.
  TIpProperty() = default;
  ~TIpProperty() override = default;

  const char* ClassName() const noexcept override { return "TIpProperty"; }
  const TPropList& GetPropList() const noexcept override;

  // Copies the four bytes of another TIpProperty through SetAll, whether read-only or not.
  // Raises EConvertError "Cannot assign a %s to a %s" for any other Source or none.
  void Assign(const TPersistent* Source) override;

  // Sets all four bytes and notifies, unless they equal the current ones. Every writer but
  // SetBit reaches the value through this. Does not consult FReadOnly.
  virtual void SetAll(uint8_t One, uint8_t Two, uint8_t Three, uint8_t Four);

  // Byte Index, 0 the first octet. Raises EIdException for Index outside 0..3.
  uint8_t GetByte(int32_t Index) const;
  void SetByte(int32_t Index, uint8_t Value);

  // Flag Index of the bit view, 0 the most significant bit of the first octet.
  // Raises EIdException for Index outside 0..31.
  bool GetBit(uint8_t Index) const;
  // Sets one bit and notifies directly, without SetAll; ignored when read-only.
  void SetBit(uint8_t Index, bool Value);

  uint32_t GetAsDoubleWord() const noexcept;
  void SetAsDoubleWord(uint32_t Value);

  // Dotted-quad text. The setter converts with StrToIP and raises what it raises, even when
  // the value is read-only.
  std::string GetAsString() const;
  void SetAsString(std::string_view Value);

  // 32 characters "0"/"1", the most significant bit first. The setter counts and walks the
  // text in UTF-16 code units (a character above U+FFFF is two, a stray byte one) and takes
  // every unit other than "0" as a one; it raises EIdException "Invalid value length: Should
  // be 32." for a text of another length, unless the value is read-only.
  std::string GetAsBinaryString() const;
  void SetAsBinaryString(std::string_view Value);

  TIdIPAddressType GetAddressType() const noexcept;

  // The handler told of every real change. It may clear or replace itself, and may destroy a
  // TIpProperty that it owns (never one that a calculator owns): every writer notifies as the
  // last thing it does. Raises EOutOfMemory when the handler cannot be stored.
  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange.Get(); }
  void SetOnChange(TNotifyEvent Value) { FOnChange.Set(std::move(Value)); }

 protected:
  // Tells OnChange. REQUIRES: the last thing its caller does with this object.
  void DoChange() { FOnChange.Call(this); }

  bool FReadOnly = false;  // when true, the writers ignore writes
  std::array<bool, 32> FBitArray{};
  std::array<uint8_t, 4> FValue{};
  TNotifySlot FOnChange;
};

}  // namespace quorlin

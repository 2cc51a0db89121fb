// SPDX-License-Identifier: MIT
// TIdNetworkCalculator: a non-visual component that holds one IPv4 network (an address, a
// mask and a prefix length, kept consistent) and derives its facts: network and broadcast
// address, number of addresses, classful class, routability and the list of its addresses.
//
// Invariants between operations: the prefix length lies in 0..32 and the mask is the mask of
// that length; the class is the class of the address; the address list is empty or current.
// They hold whatever a handler raises. Each accepted change of the address or the mask first
// brings the prefix length, the mask and the class up to date, then empties the list (its
// OnChange runs then, when it held lines) and calls OnChange once, last. A mask that is not a
// run of ones followed by zeros is refused: the previous one is restored, an ordinary change
// with its own OnChange, and EIdException "Invalid network mask." is raised.
//
// What a caller sees of an error that a handler raises: from the list's OnChange, that error,
// and OnChange is not called for that change; from OnChange, that error. While a refused mask
// is restored, either handler's error becomes the InnerException of "Invalid network mask."
// (when it is an Exception; other errors are dropped), so that a refusal always shows as one.
// A handler that destroys the calculator ends the change there; a refused mask still raises.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <quorlin/netcalc/IpProperty.h>
#include <quorlin/netcalc/IpRange.h>
#include <quorlin/rtl/Export.h>
#include <quorlin/rtl/IdBaseComponent.h>
#include <quorlin/rtl/StringList.h>

namespace quorlin {

enum TNetworkClass {
  ID_NET_CLASS_A,
  ID_NET_CLASS_B,
  ID_NET_CLASS_C,
  ID_NET_CLASS_D,
  ID_NET_CLASS_E
};

inline constexpr uint32_t ID_NC_MASK_LENGTH = 32;
inline constexpr TNetworkClass ID_NETWORKCLASS = ID_NET_CLASS_A;
inline constexpr std::string_view sClasses[] = {"A", "B", "C", "D", "E"};

class QUORLIN_API TIdNetworkCalculator : public TIdBaseComponent {
 public:
  // Address 0.0.0.0, mask 255.255.255.255, prefix length 32, class A, empty list, no handler.
  // Raises EOutOfMemory when memory runs out.
  explicit TIdNetworkCalculator(TComponent* AOwner);
  ~TIdNetworkCalculator() override;

  const char* ClassName() const noexcept override { return "TIdNetworkCalculator"; }
  const TPropList& GetPropList() const noexcept override;

  // The number of addresses, 2^(32 - prefix length): 1 for /32, 4294967296 for /0.
  uint64_t NumIP() const noexcept;
  // Dotted-quad text of the network address and of the broadcast address.
  std::string StartIP() const;
  std::string EndIP() const;
  // Whether Address lies in the network. Raises what StrToIP raises for Address.
  bool IsAddressInNetwork(std::string_view Address) const;

  // The owned address and mask, writable only through a writable calculator. The pointers are
  // valid as long as the calculator lives. The calculator listens to their OnChange to keep
  // mask and prefix length consistent, the class current and the list empty after a change:
  // a caller that replaces or clears their OnChange breaks those invariants.
  const TIpProperty* GetNetworkAddress() const noexcept { return FNetworkAddress.get(); }
  TIpProperty* GetNetworkAddress() noexcept { return FNetworkAddress.get(); }
  const TIpProperty* GetNetworkMask() const noexcept { return FNetworkMask.get(); }
  TIpProperty* GetNetworkMask() noexcept { return FNetworkMask.get(); }
  // Copy Value into the owned object; the calculator never takes Value over. Raises
  // EConvertError when Value is not a TIpProperty.
  void SetNetworkAddress(const TPersistent* Value);
  void SetNetworkMask(const TPersistent* Value);

  uint32_t GetNetworkMaskLength() const noexcept { return FNetworkMaskLength; }
  // Sets the prefix length, a value above 32 taken as 32, and writes its mask.
  void SetNetworkMaskLength(uint32_t Value);

  // The addresses after the network address up to the broadcast address, built when first
  // read after a change. The calculator owns the list. Outside design time it raises
  // EStringListError for /1 and /0 (the list cannot hold that many lines) and EOutOfMemory
  // when memory runs out; the list then stays empty.
  //
  // The lines read from the list (GetStrings) are views of its storage: they dangle after any
  // change of the list, and so after any change of the address or the mask, which empties it.
  // Copy a line that must outlive such a change. A build without NDEBUG stops the program when
  // a line is read after such a change (LineView.h).
  //
  // The list's OnChange may destroy the calculator, during this call or when a change of the
  // address or the mask empties the list; this call then returns nullptr.
  TStrings* GetListIP();

  // The addresses of GetListIP as a range of 32-bit values, without a list: for every prefix
  // length, /1 and /0 included, in constant memory. Valid while the calculator lives and its
  // address and mask do not change; a build without NDEBUG stops at an assertion when the
  // range or one of its iterators is read after a change (IpRange.h).
  TIpRange GetRangeIP() const noexcept;
  // The subnets of prefix length Length inside the network, valid as GetRangeIP's range is.
  // Raises EIdException "Prefix length out of bounds (%d): must lie in %d..32" for a Length
  // above 32 or shorter than GetNetworkMaskLength().
  TSubnetRange GetRangeSubnets(uint32_t Length) const;
  // Counts the changes of the address and the mask, refused masks included: a range whose
  // count differs describes another network.
  uint64_t GetChangeGeneration() const noexcept { return FChangeGeneration; }

  TNetworkClass GetNetworkClass() const noexcept { return FNetworkClass; }
  std::string GetNetworkClassAsString() const;
  // False for addresses in 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16, judged on the
  // address as set, not on the network address.
  bool GetIsAddressRoutable() const noexcept;

  // Told once of each accepted change of the address or the mask, as the last thing the change
  // does. The handler may clear or replace itself and may destroy the calculator (when nothing
  // else owns it). Raises EOutOfMemory when the handler cannot be stored.
  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange.Get(); }
  void SetOnChange(TNotifyEvent Value) { FOnChange.Set(std::move(Value)); }
  // Stored and settable; the calculator never calls it.
  const TNotifyEvent& GetOnGenIPList() const noexcept { return FOnGenIPList.Get(); }
  void SetOnGenIPList(TNotifyEvent Value) { FOnGenIPList.Set(std::move(Value)); }

 protected:
  void InitComponent() override;
  void FillIPList();
  void NetAddressChanged(TObject* Sender);
  void NetMaskChanged(TObject* Sender);
  // Restores the mask of the prefix length and raises EIdException "Invalid network mask.".
  [[noreturn]] void RefuseMask();
  // Tells OnChange. REQUIRES: the last thing its caller does with this calculator.
  void DoChange() { FOnChange.Call(this); }

  std::unique_ptr<TStrings> FListIP;
  uint32_t FNetworkMaskLength = 0;
  std::unique_ptr<TIpProperty> FNetworkMask;
  std::unique_ptr<TIpProperty> FNetworkAddress;
  TNetworkClass FNetworkClass = ID_NETWORKCLASS;
  TNotifySlot FOnChange;
  TNotifySlot FOnGenIPList;
  uint64_t FChangeGeneration = 0;

 private:
  // What a change of the address list, whose OnChange may destroy the calculator, learns of
  // that: the destructor marks every watch open at the time.
  struct TDestroyWatch {
    bool Destroyed = false;
    TDestroyWatch* Outer = nullptr;
  };
  // Runs Change (of the address list) under a watch. Returns false when the calculator was
  // destroyed meanwhile; it must then not be touched again.
  template <class TChange>
  bool Survives(TChange&& Change);

  TDestroyWatch* FDestroyWatches = nullptr;  // the innermost open watch
};

}  // namespace quorlin

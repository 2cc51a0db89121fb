// SPDX-License-Identifier: MIT
#include <quorlin/netcalc/NetworkCalculator.h>

#include <bit>

#include <quorlin/netcalc/DottedQuadWriter.h>
#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

// At design time no list longer than this is built.
constexpr uint64_t kDesignTimeListLimit = 1024;

const TIdNetworkCalculator& AsCalc(const TObject& O) {
  return static_cast<const TIdNetworkCalculator&>(O);
}
TIdNetworkCalculator& AsCalc(TObject& O) { return static_cast<TIdNetworkCalculator&>(O); }

// The list counts its lines as a signed 32-bit number, so 2^31 addresses arrive as a negative
// count and are refused. 2^32 has no 32-bit form at all and is passed whole, so that the
// refusal names the real count.
int64_t ListCapacityFor(uint64_t Count) {
  return Count <= UINT32_MAX ? static_cast<int64_t>(static_cast<int32_t>(Count))
                             : static_cast<int64_t>(Count);
}

}  // namespace

TIdNetworkCalculator::TIdNetworkCalculator(TComponent* AOwner) : TIdBaseComponent(AOwner) {
  InitComponent();
}

TIdNetworkCalculator::~TIdNetworkCalculator() {
  for (TDestroyWatch* W = FDestroyWatches; W != nullptr; W = W->Outer) W->Destroyed = true;
  // Each reset clears the field before its object goes; nothing is notified.
  FNetworkMask.reset();
  FNetworkAddress.reset();
  FListIP.reset();
}

void TIdNetworkCalculator::InitComponent() {
  TIdBaseComponent::InitComponent();
  OutOfMemoryAsError([this] {
    FNetworkMask = std::make_unique<TIpProperty>();
    FNetworkAddress = std::make_unique<TIpProperty>();
    FListIP = std::make_unique<TStringList>();
  });
  FNetworkMask->SetOnChange([this](TObject* Sender) { NetMaskChanged(Sender); });
  FNetworkAddress->SetOnChange([this](TObject* Sender) { NetAddressChanged(Sender); });
  FNetworkClass = ID_NETWORKCLASS;
  SetNetworkMaskLength(ID_NC_MASK_LENGTH);
}

const TPropList& TIdNetworkCalculator::GetPropList() const noexcept {
  static constexpr TPropInfo Props[] = {
      ObjectProp(
          "NetworkAddress", true,
          [](TObject& O) -> TPersistent* { return AsCalc(O).GetNetworkAddress(); },
          [](const TObject& O) -> const TPersistent* { return AsCalc(O).GetNetworkAddress(); }),
      ObjectProp(
          "NetworkMask", true,
          [](TObject& O) -> TPersistent* { return AsCalc(O).GetNetworkMask(); },
          [](const TObject& O) -> const TPersistent* { return AsCalc(O).GetNetworkMask(); }),
      WithDefault(OrdinalProp(
                      "NetworkMaskLength", true, 0, UINT32_MAX,
                      [](const TObject& O) -> int64_t { return AsCalc(O).GetNetworkMaskLength(); },
                      [](TObject& O, int64_t V) {
                        AsCalc(O).SetNetworkMaskLength(static_cast<uint32_t>(V));
                      }),
                  ID_NC_MASK_LENGTH),
      EventProp("OnGenIPList", true,
                [](const TObject& O) { return static_cast<bool>(AsCalc(O).GetOnGenIPList()); }),
      EventProp("OnChange", true,
                [](const TObject& O) { return static_cast<bool>(AsCalc(O).GetOnChange()); }),
  };
  static const TPropList List(Props, std::size(Props), &TComponent::GetPropList());
  return List;
}

uint64_t TIdNetworkCalculator::NumIP() const noexcept {
  return uint64_t{1} << (32 - FNetworkMaskLength);
}

std::string TIdNetworkCalculator::StartIP() const {
  return DottedQuad(FNetworkAddress->GetAsDoubleWord() & FNetworkMask->GetAsDoubleWord());
}

std::string TIdNetworkCalculator::EndIP() const {
  uint32_t Network = FNetworkAddress->GetAsDoubleWord() & FNetworkMask->GetAsDoubleWord();
  return DottedQuad(static_cast<uint32_t>(Network + NumIP() - 1));
}

bool TIdNetworkCalculator::IsAddressInNetwork(std::string_view Address) const {
  uint32_t Mask = FNetworkMask->GetAsDoubleWord();
  return (StrToIP(Address) & Mask) == (FNetworkAddress->GetAsDoubleWord() & Mask);
}

void TIdNetworkCalculator::SetNetworkAddress(const TPersistent* Value) {
  FNetworkAddress->Assign(Value);
}

void TIdNetworkCalculator::SetNetworkMask(const TPersistent* Value) { FNetworkMask->Assign(Value); }

void TIdNetworkCalculator::SetNetworkMaskLength(uint32_t Value) {
  uint32_t LValue = Value > 32 ? 32 : Value;
  if (LValue == FNetworkMaskLength) return;
  FNetworkMaskLength = LValue;
  FNetworkMask->SetAsDoubleWord(MaskOfLength(LValue));
}

template <class TChange>
bool TIdNetworkCalculator::Survives(TChange&& Change) {
  TDestroyWatch Watch;
  Watch.Outer = FDestroyWatches;
  FDestroyWatches = &Watch;
  try {
    Change();
  } catch (...) {
    if (!Watch.Destroyed) FDestroyWatches = Watch.Outer;
    throw;
  }
  if (Watch.Destroyed) return false;
  FDestroyWatches = Watch.Outer;
  return true;
}

TStrings* TIdNetworkCalculator::GetListIP() {
  if (!Survives([this] { FillIPList(); })) return nullptr;
  return FListIP.get();
}

void TIdNetworkCalculator::FillIPList() {
  if (FListIP->GetCount() > 0) return;
  const uint64_t Count = NumIP();
  if (IsDesignTime() && Count > kDesignTimeListLimit) {
    FListIP->SetText(IdFormat(RSNETCALConfirmLongIPList, {Count}));  // notifies last
    return;
  }
  const TIpRange Addresses = GetRangeIP();
  FListIP->BeginUpdate();
  try {
    FListIP->SetCapacity(ListCapacityFor(Count));
    // The addresses after the network address, each text written straight into the list, in
    // address order: the writer formats the first three octets once per 256 lines.
    FListIP->AddLines(static_cast<int64_t>(Addresses.size()), kMaxDottedQuadLength,
                      [Addresses, Writer = TDottedQuadWriter()](int64_t I, char* Out) mutable {
                        return Writer.Write(Addresses[static_cast<uint64_t>(I)], Out);
                      });
  } catch (...) {
    FListIP->Clear();  // a list cut short by an error would pass for current
    FListIP->EndUpdate();
    throw;
  }
  FListIP->EndUpdate();  // notifies last
}

std::string TIdNetworkCalculator::GetNetworkClassAsString() const {
  return std::string(sClasses[FNetworkClass]);
}

bool TIdNetworkCalculator::GetIsAddressRoutable() const noexcept {
  return IsAddressRoutable(FNetworkAddress->GetAsDoubleWord());
}

// Both handlers bring the calculator's own state up to date before the list empties: the
// list's OnChange runs there and may raise, which must leave nothing half changed behind it.
void TIdNetworkCalculator::NetAddressChanged(TObject* /*Sender*/) {
  ++FChangeGeneration;
  uint8_t First = FNetworkAddress->GetByte(0);
  if (First < 128)
    FNetworkClass = ID_NET_CLASS_A;
  else if (First < 192)
    FNetworkClass = ID_NET_CLASS_B;
  else if (First < 224)
    FNetworkClass = ID_NET_CLASS_C;
  else if (First < 240)
    FNetworkClass = ID_NET_CLASS_D;
  else
    FNetworkClass = ID_NET_CLASS_E;
  if (!Survives([this] { FListIP->Clear(); })) return;
  DoChange();
}

void TIdNetworkCalculator::NetMaskChanged(TObject* /*Sender*/) {
  ++FChangeGeneration;
  const uint32_t Mask = FNetworkMask->GetAsDoubleWord();
  const auto LeadingOnes = static_cast<uint32_t>(std::countl_one(Mask));
  if (Mask != MaskOfLength(LeadingOnes)) RefuseMask();
  SetNetworkMaskLength(LeadingOnes);  // the mask is already the mask of that length
  if (!Survives([this] { FListIP->Clear(); })) return;
  DoChange();
}

void TIdNetworkCalculator::RefuseMask() {
  // Restoring the previous mask is an ordinary change: NetMaskChanged runs again for it. What
  // its handlers raise must not hide the refusal, and is kept as its inner exception.
  try {
    const uint32_t Previous = MaskOfLength(FNetworkMaskLength);
    (void)Survives([this, Previous] { FNetworkMask->SetAsDoubleWord(Previous); });
  } catch (...) {
    IdRaiseOuterException(EIdException(RSNETCALCInvalidNetworkMask));
  }
  throw EIdException(RSNETCALCInvalidNetworkMask);
}

}  // namespace quorlin

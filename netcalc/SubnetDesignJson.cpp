// SPDX-License-Identifier: MIT
// The design's JSON form: not built yet. It stands here so that the library links whole.
#include <string>
#include <string_view>

#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {

std::string TSubnetDesign::ToJson() const { throw EIdException("The JSON form is not built yet."); }

TSubnetDesign TSubnetDesign::FromJson(std::string_view) {
  throw EIdException("The JSON form is not built yet.");
}

}  // namespace quorlin

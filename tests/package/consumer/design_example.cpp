// SPDX-License-Identifier: MIT
#include <quorlin/IdNetworkCalculator.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// A network as 10.1.0.0/17.
std::string Text(quorlin::TIpNetwork Network) {
  return quorlin::DottedQuad(Network.Address) + "/" + std::to_string(Network.Length);
}

int main() {
  // A cloud network of two ranges, under AWS's reserved addresses (five in every subnet).
  quorlin::TSubnetDesign Design({quorlin::StrToIP("192.168.0.0"), 24});
  Design.AddBase({quorlin::StrToIP("192.168.10.0"), 25});
  Design.SetMode(quorlin::ID_RESERVE_AWS);

  // Subnets by need: the largest first, all or none; the names become their notes.
  const std::vector<std::pair<std::string, uint64_t>> Requests{{"db", 20}, {"web", 100}};
  for (quorlin::TIpNetwork Subnet : Design.AllocateAll(Requests)) {
    std::printf("allocated %s\n", Text(Subnet).c_str());
  }
  // And by hand: the second range halved, its first half noted and coloured.
  Design.Split({quorlin::StrToIP("192.168.10.0"), 25});
  Design.SetNote({quorlin::StrToIP("192.168.10.0"), 26}, "lab");
  Design.SetColour({quorlin::StrToIP("192.168.10.0"), 26}, "#9bf6ff");

  // Every subnet of both ranges in address order, with its usable addresses under the mode.
  for (const quorlin::TSubnetDesign::TRow& Row : Design.Rows(0, Design.size())) {
    std::printf("%-18s %3llu usable%s%s\n", Text(Row.Subnet).c_str(),
                static_cast<unsigned long long>(Row.Usable.Count), Row.Note.empty() ? "" : "  ",
                Row.Note.c_str());
  }
  for (quorlin::TIpNetwork Free : Design.FreeBlocks()) std::printf("free %s\n", Text(Free).c_str());

  // What collides with a network that already exists elsewhere.
  for (const auto& [Existing, Subnet] :
       Design.Conflicts({{quorlin::StrToIP("192.168.0.96"), 27}})) {
    std::printf("%s conflicts with %s\n", Text(Existing).c_str(), Text(Subnet).c_str());
  }

  // The design as the other planner's JSON, and as the link's text; both read back.
  const std::string Json = Design.ToJson();
  std::printf("%s", Json.c_str());
  const std::string Link = Design.ToText();
  std::printf("%s reads back: %s\n", Link.c_str(),
              quorlin::TSubnetDesign::FromText(Link) == Design &&
                      quorlin::TSubnetDesign::FromJson(Json) == Design
                  ? "yes"
                  : "no");
}

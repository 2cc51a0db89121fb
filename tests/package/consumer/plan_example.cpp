// SPDX-License-Identifier: MIT
#include <quorlin/IdNetworkCalculator.h>

#include <cstdio>
#include <string>

// Prints a subnet as 10.1.0.0/17.
void PrintSubnet(const char* Label, quorlin::TIpNetwork Subnet) {
  char Text[quorlin::kMaxDottedQuadLength];
  const size_t Length = quorlin::FormatDottedQuad(Subnet.Address, Text);
  std::printf("%s%.*s/%u\n", Label, static_cast<int>(Length), Text, Subnet.Length);
}

int main() {
  // A site's /16 in four /18s, the last one halved again.
  quorlin::TSubnetPlan Plan({quorlin::StrToIP("10.1.0.0"), 16});
  Plan.SplitAll(18);
  Plan.Split({quorlin::StrToIP("10.1.192.0"), 18});

  // Which subnet holds an address: index 3, 10.1.192.0/19.
  const uint64_t Index = Plan.Find(quorlin::StrToIP("10.1.200.7"));
  std::printf("10.1.200.7 is in subnet %llu of %llu\n", static_cast<unsigned long long>(Index),
              static_cast<unsigned long long>(Plan.size()));
  PrintSubnet("that is ", Plan[Index]);

  // The first two /18s become one /17 again; the plan is then four subnets, in address order.
  Plan.Join({quorlin::StrToIP("10.1.0.0"), 17});
  for (quorlin::TIpNetwork Subnet : Plan) PrintSubnet("subnet ", Subnet);

  // The design as URL-safe text, and back.
  const std::string Text = Plan.ToText();
  std::printf("%s reads back: %s\n", Text.c_str(),
              quorlin::TSubnetPlan::FromText(Text) == Plan ? "yes" : "no");

  // Any size: the 4,194,304 /30s of a /8 are one run, a few numbers.
  quorlin::TSubnetPlan Large({quorlin::StrToIP("10.0.0.0"), 8});
  Large.SplitAll(30);
  std::printf("/8 in /30s: %llu subnets, %llu run\n", static_cast<unsigned long long>(Large.size()),
              static_cast<unsigned long long>(Large.GetRunCount()));
  PrintSubnet("the last is ", Large[Large.size() - 1]);
}

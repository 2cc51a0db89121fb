// SPDX-License-Identifier: MIT
#include <quorlin/rtl/Persistent.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <quorlin/rtl/Component.h>
#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/StringList.h>

namespace quorlin {
namespace {

// A value that copies from its own class and otherwise leaves the decision to the base.
class TPoint : public TPersistent {
 public:
  const char* ClassName() const noexcept override { return "TPoint"; }
  // The dynamic_cast also accepts a TPoint3 source; any other source, nil included, goes to the
  // base, which raises or asks the source's AssignTo.
  void Assign(const TPersistent* Source) override {
    if (const auto* Point = dynamic_cast<const TPoint*>(Source)) {
      X = Point->X;
      return;
    }
    TPersistent::Assign(Source);
  }
  int X = 0;
};

// A class that knows how to copy itself into a TPoint, though TPoint does not know it.
class TScalar : public TPersistent {
 public:
  const char* ClassName() const noexcept override { return "TScalar"; }
  int Value = 0;

 protected:
  // Reached through the base Assign of a destination; anything but a TPoint falls to the base,
  // which raises naming this object as the source.
  void AssignTo(TPersistent* Dest) const override {
    if (auto* Point = dynamic_cast<TPoint*>(Dest)) {
      Point->X = Value;
      return;
    }
    TPersistent::AssignTo(Dest);
  }
};

// Knows nothing of the others.
class TColour : public TPersistent {
 public:
  const char* ClassName() const noexcept override { return "TColour"; }
};

// Inherits TPoint's Assign; the messages must name the class of the object itself.
class TPoint3 : public TPoint {
 public:
  const char* ClassName() const noexcept override { return "TPoint3"; }
};

// Returns the message of an EConvertError, or "(accepted)" when Assign returns normally; other
// exceptions pass through to the test.
std::string AssignMessage(TPersistent& Dest, const TPersistent* Source) {
  try {
    Dest.Assign(Source);
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.ClassName(), "EConvertError");
    return E.Message();
  }
  return "(accepted)";
}

TEST(PersistentAssignTest, NilSourceIsRefused) {
  TPoint Point;
  Point.X = 7;
  EXPECT_EQ(AssignMessage(Point, nullptr), "Cannot assign a nil to a TPoint");
  // The error is raised before anything is written, so X keeps 7.
  EXPECT_EQ(Point.X, 7);

  TColour Colour;
  EXPECT_EQ(AssignMessage(Colour, nullptr), "Cannot assign a nil to a TColour");

  TPersistent Plain;
  EXPECT_EQ(AssignMessage(Plain, nullptr), "Cannot assign a nil to a TPersistent");
}

TEST(PersistentAssignTest, UnrelatedSourceIsRefusedNamingBothClasses) {
  TPoint Point;
  Point.X = 7;
  TColour Colour;
  EXPECT_EQ(AssignMessage(Point, &Colour), "Cannot assign a TColour to a TPoint");
  EXPECT_EQ(Point.X, 7);
  // TPoint's Assign forwards to the base, which asks TColour's inherited AssignTo, and that
  // refuses.
  EXPECT_EQ(AssignMessage(Colour, &Point), "Cannot assign a TPoint to a TColour");

  TScalar Scalar;
  EXPECT_EQ(AssignMessage(Colour, &Scalar), "Cannot assign a TScalar to a TColour");
  // TScalar's AssignTo helps only when TScalar is the source: here the base Assign asks TPoint's
  // inherited AssignTo, which refuses.
  EXPECT_EQ(AssignMessage(Scalar, &Point), "Cannot assign a TPoint to a TScalar");
}

TEST(PersistentAssignTest, MessagesNameTheMostDerivedClasses) {
  TPoint3 Point3;
  TColour Colour;
  // TPoint3 uses TPoint's Assign, yet the virtual ClassName gives TPoint3.
  EXPECT_EQ(AssignMessage(Point3, &Colour), "Cannot assign a TColour to a TPoint3");
  EXPECT_EQ(AssignMessage(Point3, nullptr), "Cannot assign a nil to a TPoint3");
  EXPECT_EQ(AssignMessage(Colour, &Point3), "Cannot assign a TPoint3 to a TColour");

  TStringList List;
  EXPECT_EQ(AssignMessage(List, &Colour), "Cannot assign a TColour to a TStringList");
}

TEST(PersistentAssignTest, SameClassIsCopied) {
  TPoint Source;
  Source.X = 42;
  TPoint Dest;
  Dest.Assign(&Source);
  EXPECT_EQ(Dest.X, 42);
}

TEST(PersistentAssignTest, BaseAsksTheSourceToAssignItself) {
  TScalar Scalar;
  Scalar.Value = 9;
  TPoint Point;
  // The cast in TPoint::Assign fails, so the base calls Scalar's AssignTo, which writes Value 9
  // into X.
  Point.Assign(&Scalar);
  EXPECT_EQ(Point.X, 9);
}

TEST(PersistentAssignTest, SelfOfAnUnassignableClassIsRefused) {
  TColour Colour;
  // Assign does not check whether the source is the destination, so copying an object onto itself
  // is refused like any other source.
  EXPECT_EQ(AssignMessage(Colour, &Colour), "Cannot assign a TColour to a TColour");
}

TEST(PersistentTest, BaseHasNoPublishedProperties) {
  TPersistent Plain;
  // Every plain TPersistent returns the same shared empty list.
  EXPECT_EQ(Plain.GetPropList().Find("Name"), nullptr);
  int Count = 0;
  Plain.GetPropList().ForEach([&](const TPropInfo&) { ++Count; });
  EXPECT_EQ(Count, 0);
}

}  // namespace
}  // namespace quorlin

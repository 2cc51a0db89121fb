// SPDX-License-Identifier: MIT
// Tests of TDataModule1: its calculator as created from the stored form, and the stored form
// written from it and read back.
#include "app/Unit1.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/StoredForm.h>

namespace quorlin {
namespace {

// Checks the three values a stored form sets: address and mask through their text forms, and the
// length as the calculator reports it.
void ExpectCalculator(const TIdNetworkCalculator& Calc, const char* Address, const char* Mask,
                      uint32_t Length) {
  EXPECT_EQ(Calc.GetNetworkAddress()->GetAsString(), Address);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), Mask);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), Length);
}

// A root shaped like TDataModule1, into which a stored form can be read afresh (the data
// module's own constructor has already read its form, so it cannot take one again).
class TDataModule1Like : public TComponent {
 public:
  using TComponent::TComponent;
  // The reader compares the form's root class with this name, so the root must call itself
  // TDataModule1 for DataModule1Form to read into it.
  const char* ClassName() const noexcept override { return "TDataModule1"; }
  // The same single entry as the data module's own table, so reading binds IdNetworkCalculator1 to
  // this class's field.
  std::span<const TFieldInfo> GetFieldTable() const noexcept override {
    static constexpr TFieldInfo Fields[] = {
        {"IdNetworkCalculator1", "TIdNetworkCalculator",
         [](TComponent* Owner) -> TComponent* { return new TIdNetworkCalculator(Owner); },
         [](TComponent& Root, TComponent* Component) {
           static_cast<TDataModule1Like&>(Root).IdNetworkCalculator1 =
               static_cast<TIdNetworkCalculator*>(Component);
         }},
    };
    return Fields;
  }

  // Null until a read creates the calculator; it stays null if the read fails before that child.
  TIdNetworkCalculator* IdNetworkCalculator1 = nullptr;
};

// Checks everything the stored form gives. The root takes the form's name DataModule1, and the
// child is its one owned component, found by name. Properties the form does not set keep the
// calculator's constructor values.
TEST(DataModule1Test, StartStateFromItsStoredForm) {
  TDataModule1 Module(nullptr);
  EXPECT_STREQ(Module.ClassName(), "TDataModule1");
  EXPECT_EQ(Module.GetName(), "DataModule1");
  EXPECT_EQ(Module.GetOwner(), nullptr);

  TIdNetworkCalculator* Calc = Module.IdNetworkCalculator1;
  ASSERT_NE(Calc, nullptr);
  EXPECT_EQ(Calc->GetOwner(), &Module);
  // ASSERT, so GetComponents(0) below is called only when a component exists.
  ASSERT_EQ(Module.GetComponentCount(), 1);
  EXPECT_EQ(Module.GetComponents(0), Calc);
  EXPECT_EQ(Module.FindComponent("IdNetworkCalculator1"), Calc);
  EXPECT_EQ(Calc->GetName(), "IdNetworkCalculator1");
  ExpectCalculator(*Calc, "0.0.0.0", "255.255.255.255", 32);
  EXPECT_EQ(Calc->GetNetworkClass(), ID_NET_CLASS_A);
  EXPECT_EQ(Calc->GetTag(), 0);
  EXPECT_FALSE(Calc->IsDesignTime());
  EXPECT_FALSE(Calc->GetOnChange());
  EXPECT_EQ(Calc->GetListIP()->GetCount(), 0);
}

// Two modules read the same form text into separate calculators, so changing one must leave the
// other at the stored 0.0.0.0.
TEST(DataModule1Test, EachModuleHasItsOwnCalculator) {
  TDataModule1 First(nullptr);
  TDataModule1 Second(nullptr);
  ASSERT_NE(First.IdNetworkCalculator1, Second.IdNetworkCalculator1);
  First.IdNetworkCalculator1->GetNetworkAddress()->SetAsString("10.0.0.1");
  EXPECT_EQ(Second.IdNetworkCalculator1->GetNetworkAddress()->GetAsString(), "0.0.0.0");
}

// The writer leaves out default values and handlers, so the fresh module writes back byte for byte
// the text it read, CRLF line ends included.
TEST(DataModule1Test, WritingTheFreshModuleGivesItsStoredForm) {
  TDataModule1 Module(nullptr);
  EXPECT_EQ(WriteComponentRes(Module), DataModule1Form);
}

// Reading into the like root must build the same state the constructor builds; the round trips
// below read their forms back this way.
TEST(DataModule1Test, StoredFormReadsIntoALikeRootAsTheModuleDoes) {
  TDataModule1Like Root(nullptr);
  ReadComponentRes(DataModule1Form, Root);
  ASSERT_NE(Root.IdNetworkCalculator1, nullptr);
  EXPECT_EQ(Root.GetName(), "DataModule1");
  EXPECT_EQ(Root.IdNetworkCalculator1->GetOwner(), &Root);
  EXPECT_EQ(Root.IdNetworkCalculator1->GetName(), "IdNetworkCalculator1");
  ExpectCalculator(*Root.IdNetworkCalculator1, "0.0.0.0", "255.255.255.255", 32);
}

// ---------------------------------------------------------------------------------------------
// Write, then read back

struct RoundTripCase {
  // Set on the module's calculator before writing, and expected back after reading.
  const char* Address;
  uint32_t Length;
  // Written only when it is not 0, and placed ahead of the address in the form.
  int32_t Tag;
  const char* Mask;
  const char* Form;  // the stored form the module writes
};

// Names a case as address/length in failure messages.
void PrintTo(const RoundTripCase& C, std::ostream* Os) { *Os << C.Address << "/" << C.Length; }

class DataModule1RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Writes from the module and checks the exact text, then reads it into a like root and checks the
// state. It then writes that root and expects the same text again, so neither writing nor reading
// adds or loses anything.
TEST_P(DataModule1RoundTrip, GivesBackTheSameState) {
  const RoundTripCase& C = GetParam();
  TDataModule1 Module(nullptr);
  Module.IdNetworkCalculator1->GetNetworkAddress()->SetAsString(C.Address);
  Module.IdNetworkCalculator1->SetNetworkMaskLength(C.Length);
  Module.IdNetworkCalculator1->SetTag(C.Tag);

  const std::string Form = WriteComponentRes(Module);
  EXPECT_EQ(Form, C.Form);

  TDataModule1Like Root(nullptr);
  ReadComponentRes(Form, Root);
  ASSERT_NE(Root.IdNetworkCalculator1, nullptr);
  ExpectCalculator(*Root.IdNetworkCalculator1, C.Address, C.Mask, C.Length);
  EXPECT_EQ(Root.IdNetworkCalculator1->GetTag(), C.Tag);
  // The network class is not in the form, so equal classes show that it follows from the values
  // read back.
  EXPECT_EQ(Root.IdNetworkCalculator1->GetNetworkClass(),
            Module.IdNetworkCalculator1->GetNetworkClass());
  EXPECT_EQ(WriteComponentRes(Root), Form) << "what was read writes the same form again";
}

// Covers a stored length (12), a default length left out (32), and a nonzero Tag with length 0.
// Tag = -7 comes before the address in the form, so the written order is the writer's own, not the
// order the test set the values in.
INSTANTIATE_TEST_SUITE_P(
    States, DataModule1RoundTrip,
    ::testing::Values(RoundTripCase{"10.1.2.3", 12, 0, "255.240.0.0",
                                    "object DataModule1: TDataModule1\r\n"
                                    "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                    "    NetworkAddress.AsString = '10.1.2.3'\r\n"
                                    "    NetworkMask.AsString = '255.240.0.0'\r\n"
                                    "    NetworkMaskLength = 12\r\n"
                                    "  end\r\n"
                                    "end\r\n"},
                      // At its default of 32 the length is left out.
                      RoundTripCase{"192.168.1.1", 32, 0, "255.255.255.255",
                                    "object DataModule1: TDataModule1\r\n"
                                    "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                    "    NetworkAddress.AsString = '192.168.1.1'\r\n"
                                    "    NetworkMask.AsString = '255.255.255.255'\r\n"
                                    "  end\r\n"
                                    "end\r\n"},
                      RoundTripCase{"200.1.2.3", 0, -7, "0.0.0.0",
                                    "object DataModule1: TDataModule1\r\n"
                                    "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                    "    Tag = -7\r\n"
                                    "    NetworkAddress.AsString = '200.1.2.3'\r\n"
                                    "    NetworkMask.AsString = '0.0.0.0'\r\n"
                                    "    NetworkMaskLength = 0\r\n"
                                    "  end\r\n"
                                    "end\r\n"}));

// The form has no text for handlers, so setting both leaves the written form exactly as it was
// read; reading a handler name is refused among the bad forms below.
TEST(DataModule1Test, HandlersSetInCodeAreNotWritten) {
  TDataModule1 Module(nullptr);
  Module.IdNetworkCalculator1->SetOnChange([](TObject*) {});
  Module.IdNetworkCalculator1->SetOnGenIPList([](TObject*) {});
  EXPECT_EQ(WriteComponentRes(Module), DataModule1Form);
}

TEST(DataModule1Test, SecondCalculatorWithoutANameIsRefusedByTheWriter) {
  // The form has no way to name it, and the reader could not create it: writing it would give a
  // form that does not read back.
  TDataModule1 Module(nullptr);
  // Owned by Module and freed with it; it is created without a name.
  new TIdNetworkCalculator(&Module);
  // ADD_FAILURE records an accepted write without ending the test. Only an EWriteError counts as
  // the refusal; any other exception escapes and fails the test.
  try {
    const std::string Form = WriteComponentRes(Module);
    ADD_FAILURE() << "written as\n" << Form;
  } catch (const EWriteError& E) {
    // The message names the root and the class of the unnamed component.
    EXPECT_EQ(E.Message(),
              "Stored form of DataModule1 cannot be written: a TIdNetworkCalculator has no name");
  }
}

// ---------------------------------------------------------------------------------------------
// Refused forms

struct BadFormCase {
  // Becomes the test's name through the suite's name generator.
  const char* Name;
  const char* Form;
  int Line;  // the line the error names, or 0 where the text has no line to blame
};

void PrintTo(const BadFormCase& C, std::ostream* Os) { *Os << C.Name; }

class DataModule1BadForm : public ::testing::TestWithParam<BadFormCase> {};

TEST_P(DataModule1BadForm, IsRefusedNamingTheLine) {
  TDataModule1Like Root(nullptr);
  try {
    ReadComponentRes(GetParam().Form, Root);
    FAIL() << "the form was accepted";
  } catch (const EReadError& E) {
    // Comparing ClassName, which a catch by base class cannot do, shows the thrown object is an
    // EReadError itself and not a class derived from it.
    EXPECT_STREQ(E.ClassName(), "EReadError");
    const std::string Prefix = GetParam().Line > 0
                                   ? "Stored form, line " + std::to_string(GetParam().Line) + ": "
                                   : std::string("Stored form, line ");
    EXPECT_EQ(E.Message().substr(0, Prefix.size()), Prefix) << E.Message();
    EXPECT_GT(E.Message().size(), Prefix.size()) << "the error says what is wrong";
  }
}

// Lines count from 1 at the root's object line, and the number names the line holding the fault.
// That is the second object for an unknown, misclassed or repeated child, and the root line for a
// wrong root class. It is the property line for a name the calculator lacks, a value of the wrong
// kind, a handler or an unclosed quote. A form that ends early or is empty gets 0.
INSTANTIATE_TEST_SUITE_P(
    Forms, DataModule1BadForm,
    ::testing::Values(BadFormCase{"UnknownComponent",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator2: TIdNetworkCalculator\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  2},
                      BadFormCase{"WrongComponentClass",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TComponent\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  2},
                      BadFormCase{"WrongRootClass",
                                  "object DataModule1: TDataModule2\r\n"
                                  "end\r\n",
                                  1},
                      BadFormCase{"UnknownProperty",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "    NetworkAddress.AsString = '10.0.0.1'\r\n"
                                  "    NetworkAdress.AsString = '10.0.0.1'\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  4},
                      BadFormCase{"UnknownSubProperty",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "    NetworkMask.AsText = '255.0.0.0'\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  3},
                      BadFormCase{"ValueOfWrongKind",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "    NetworkMaskLength = '24'\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  3},
                      BadFormCase{"ObjectGivenAValue",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "    NetworkAddress = '10.0.0.1'\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  3},
                      BadFormCase{"UnknownHandler",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "    OnChange = DataModule1Change\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  3},
                      BadFormCase{"UnclosedText",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "    NetworkAddress.AsString = '10.0.0.1\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  3},
                      BadFormCase{"MissingEnd",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "  end\r\n",
                                  0},
                      BadFormCase{"DuplicateComponent",
                                  "object DataModule1: TDataModule1\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "  end\r\n"
                                  "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                  "  end\r\n"
                                  "end\r\n",
                                  4},
                      BadFormCase{"EmptyForm", "", 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A module that has read its form already refuses a second read, and the refusal leaves its one
// calculator, its field and its values as they were.
TEST(DataModule1Test, ModuleRefusesToReadItsFormASecondTime) {
  TDataModule1 Module(nullptr);
  TIdNetworkCalculator* Calc = Module.IdNetworkCalculator1;
  EXPECT_THROW(ReadComponentRes(DataModule1Form, Module), EReadError);
  EXPECT_EQ(Module.IdNetworkCalculator1, Calc);
  ASSERT_EQ(Module.GetComponentCount(), 1);
  ExpectCalculator(*Calc, "0.0.0.0", "255.255.255.255", 32);
}

TEST(DataModule1Test, SetterErrorsOfAFormPassThroughAsThemselves) {
  // A form is applied through the calculator's own setters: a broken mask is its error.
  TDataModule1Like Root(nullptr);
  // The form sets length 24 first, which gives mask 255.255.255.0. The calculator then refuses the
  // mask text after it, so the state stops at the length's result, and the address keeps the
  // constructor's 0.0.0.0.
  EXPECT_THROW(ReadComponentRes("object DataModule1: TDataModule1\r\n"
                                "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
                                "    NetworkMaskLength = 24\r\n"
                                "    NetworkMask.AsString = '255.0.255.0'\r\n"
                                "  end\r\n"
                                "end\r\n",
                                Root),
               EIdException);
  ASSERT_NE(Root.IdNetworkCalculator1, nullptr) << "components created before a failure stay";
  EXPECT_EQ(Root.IdNetworkCalculator1->GetOwner(), &Root);
  ExpectCalculator(*Root.IdNetworkCalculator1, "0.0.0.0", "255.255.255.0", 24);
}

}  // namespace
}  // namespace quorlin

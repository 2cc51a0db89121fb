// SPDX-License-Identifier: MIT
// Tests of the error family: the inner exception an error keeps of the one being handled.
#include <quorlin/rtl/Exceptions.h>

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

namespace quorlin {
namespace {

// Raises Outer with the error being handled as its inner exception.
[[noreturn]] void RaiseWithInner(EReadError Outer) {
  Outer.CaptureInnerException();
  throw Outer;
}

TEST(ExceptionInnerTest, InnerSurvivesCopiesOfTheOuterError) {
  EReadError Copy("unset");
  try {
    try {
      throw EConvertError("inner");
    } catch (const Exception&) {
      RaiseWithInner(EReadError("outer"));
    }
  } catch (const EReadError& E) {
    Copy = E;
  }
  EXPECT_EQ(Copy.Message(), "outer");
  ASSERT_NE(Copy.InnerException(), nullptr);
  EXPECT_EQ(Copy.InnerException()->Message(), "inner");
}

TEST(ExceptionInnerTest, InnerIsACopyThatOutlivesTheHandledError) {
  std::exception_ptr Outer;
  try {
    try {
      throw EConvertError("'x' is not a valid integer value");
    } catch (const EConvertError&) {
      RaiseWithInner(EReadError("outer"));
    }
  } catch (const EReadError&) {
    Outer = std::current_exception();
  }
  // Both handlers are over: the inner error lives on in the outer one, class and all.
  try {
    std::rethrow_exception(Outer);
  } catch (const EReadError& E) {
    ASSERT_NE(E.InnerException(), nullptr);
    EXPECT_NE(dynamic_cast<const EConvertError*>(E.InnerException()), nullptr);
    EXPECT_STREQ(E.InnerException()->ClassName(), "EConvertError");
    EXPECT_EQ(E.InnerException()->Message(), "'x' is not a valid integer value");
  }
}

TEST(ExceptionInnerTest, NothingIsCapturedOutsideAHandler) {
  EReadError E("alone");
  E.CaptureInnerException();
  EXPECT_EQ(E.InnerException(), nullptr);
}

TEST(ExceptionInnerTest, ForeignErrorIsNotKept) {
  // Only errors of the Exception family can be an inner exception.
  try {
    try {
      throw std::runtime_error("foreign");
    } catch (const std::exception&) {
      RaiseWithInner(EReadError("outer"));
    }
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), "outer");
    EXPECT_EQ(E.InnerException(), nullptr);
  }
}

}  // namespace
}  // namespace quorlin

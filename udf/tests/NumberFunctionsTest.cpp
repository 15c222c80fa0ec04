// Number functions through their entry points.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "udf/BRNUDF.h"

// Calls the number functions through pointers to their arguments, as the entry points require, and
// compares them with tables of expected values. Most tables concentrate on the edges: halves,
// values beyond 32 or 64 bits, zero divisors, arguments outside a function's domain and digit
// counts that are too large. Functions with a second entry point are run on the same values
// through both. The last test is about shared state, the one random seed that all threads advance.
TEST(NumberFunctions, RoundFloatRoundsUpFromAThirdOfTheStep) {
  // With step 1, 1.34 has passed a third and gives 2 while 1.33 gives 1. With step 0.5, 1.26 is
  // 2.52 steps and becomes 3 steps, or 1.5, while 1.1 is 2.2 steps and becomes 1.0. A step of 0
  // gives 0, and -1.4 comes back unchanged.
  struct {
    double X, Step, Result;
  } cases[] = {{1.40, 1, 2}, {1.33, 1, 1}, {1.34, 1, 2}, {2.5, 0, 0}, {-1.4, 1, -1.4}, {3.0, 1, 3.0},
               {1.26, 0.5, 1.5}, {1.1, 0.5, 1.0}, {1e300, 1, 1e300}, {NAN, 1, NAN}};
  for (auto c : cases) {
    double result = RoundFloat(&c.X, &c.Step);
    // NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(c.Result))
      EXPECT_TRUE(std::isnan(result));
    else
      EXPECT_DOUBLE_EQ(result, c.Result) << c.X << " " << c.Step;
  }
}

TEST(NumberFunctions, IntegerRoundingAndItsRange) {
  // Halves round away from zero, so -2.5 gives -3. For 2147483647.5 the integer part still fits 32
  // bits, but adding one wraps to INT32_MIN. Truncate works in 64 bits and keeps 3000000000, while
  // 1e30 is beyond that too and gives 0.
  struct {
    double X;
    int32_t Round, Ceil, Floor;
    int64_t Truncate;
  } cases[] = {
      {2.5, 3, 3, 2, 2},          {-2.5, -3, -2, -3, -2}, {1e10, 0, 0, 0, 10000000000},
      {-1.5, -2, -1, -2, -1},     {3e9, 0, 0, 0, 3000000000}, {2.4, 2, 3, 2, 2},
      {-0.4, 0, 0, -1, 0},        {NAN, 0, 0, 0, 0},      {1e30, 0, 0, 0, 0},
      {2147483647.5, INT32_MIN, INT32_MIN, INT32_MAX, 2147483647},
      // Outside 32 bits the integer part counts as 0 and the fraction still applies.
      {3000000000.5, 1, 1, 0, 3000000000},  {-3000000000.75, -1, 0, -1, -3000000000},
      {4294967296.25, 0, 1, 0, 4294967296}, {-4294967296.25, 0, 0, -1, -4294967296},
      {INFINITY, 0, 0, 0, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.X);
    EXPECT_EQ(Round(&c.X), c.Round);
    EXPECT_EQ(Ceil(&c.X), c.Ceil);
    EXPECT_EQ(Floor(&c.X), c.Floor);
    EXPECT_EQ(Truncate(&c.X), c.Truncate);
    EXPECT_EQ(Intg(&c.X), c.Truncate);
    EXPECT_EQ(vsInt(&c.X), c.Truncate);
  }
  double x = -2.75;
  EXPECT_DOUBLE_EQ(Frac(&x), -0.75);
}

TEST(NumberFunctions, IntegerArithmeticNeverTraps) {
  // A zero divisor gives 0. INT32_MIN divided by -1 would be 2147483648, which does not fit, so
  // the quotient stays INT32_MIN with remainder 0. Quotients are cut towards zero: -7 by 3 is -2,
  // remainder -1.
  struct {
    int32_t A, B, Mod, Div, Divisible;
  } cases[] = {
      {6, 3, 0, 2, 1},           {7, 3, 1, 2, 0},         {-7, 3, -1, -2, 1},   {0, 0, 0, 0, 0},
      {0, 5, 0, 0, 1},           {5, 0, 0, 0, 0},         {INT32_MIN, -1, 0, INT32_MIN, 1},
      {7, -3, 1, -2, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.A) + " " + std::to_string(c.B));
    EXPECT_EQ(Mod_(&c.A, &c.B), c.Mod);
    EXPECT_EQ(Div_(&c.A, &c.B), c.Div);
    EXPECT_EQ(vsDiv(&c.A, &c.B), c.Div);
    EXPECT_EQ(IsDivisibleBy(&c.A, &c.B), c.Divisible);
  }
  int32_t minimum = INT32_MIN, negative = -5, odd = -3;
  EXPECT_EQ(IntegerAbs(&minimum), INT32_MIN);
  EXPECT_EQ(IntegerAbs(&negative), 5);
  // In C++ -3 % 2 is -1, so a test for a remainder equal to 1 would miss negative odd numbers.
  EXPECT_EQ(Odd(&odd), 1);
}

TEST(NumberFunctions, FactorialWrapsAboveTwenty) {
  // 21! is 51090942171709440000; less three times 2^64 that leaves the negative value listed. From
  // 66! on the product contains 2^64 as a factor, so its low 64 bits are 0, as for INT32_MAX.
  struct {
    int32_t N;
    int64_t Result;
  } cases[] = {{-1, 0}, {0, 1}, {1, 1}, {5, 120}, {20, 2432902008176640000LL}, {21, -4249290049419214848LL},
               {INT32_MAX, 0}};
  for (auto c : cases)
    EXPECT_EQ(Factorial(&c.N), c.Result) << c.N;
}

TEST(NumberFunctions, BitsAndHexadecimal) {
  int32_t one = 1, count33 = 33, minusOne = -1, count28 = 28, a = 12, b = 10;
  // Only the low five bits of the count matter: 33 shifts by 1.
  EXPECT_EQ(ShL_(&one, &count33), 2);
  // The shift fills with zeros, not with the sign, so the top four bits of -1 arrive as 15.
  EXPECT_EQ(ShR_(&minusOne, &count28), 15);
  EXPECT_EQ(Not_(&one), -2);
  EXPECT_EQ(And_(&a, &b), 8);
  EXPECT_EQ(Or_(&a, &b), 14);
  EXPECT_EQ(Xor_(&a, &b), 6);
  // Digits is a minimum width: -1 keeps its eight digits when 2 are asked for, a negative width
  // adds no padding, and 1000 is held to 32.
  struct {
    int32_t Value, Digits;
    const char *Text;
  } hex[] = {{255, 4, "00FF"}, {-1, 2, "FFFFFFFF"}, {0, 0, "0"}, {26, -5, "1A"}, {1, 1000, "00000000000000000000000000000001"}};
  for (auto h : hex) {
    EXPECT_STREQ(IntToHexadec(&h.Value, &h.Digits), h.Text);
    EXPECT_STREQ(vsHex(&h.Value, &h.Digits), h.Text);
  }
  // One leading $ is optional. Eight digits fill the 32 bits, so FFFFFFFF is -1, while a ninth
  // significant digit, a sign or a trailing space makes the whole text 0.
  struct {
    const char *Text;
    int32_t Value;
  } parse[] = {{"$1F", 31}, {"1F", 31}, {"xyz", 0}, {"", 0}, {"$", 0}, {"FFFFFFFF", -1}, {"100000000", 0},
               {"1F ", 0},  {"-1", 0}, {"ff", 255}};
  for (auto p : parse)
    EXPECT_EQ(HexadecToInt(p.Text), p.Value) << p.Text;
  std::string longText(300, 'F');
  EXPECT_EQ(HexadecToInt(longText.c_str()), 0);
  EXPECT_EQ(HexadecToInt(nullptr), 0);
}

TEST(NumberFunctions, MathematicsAndItsDomains) {
  double x = -4, two = 2, eight = 8, hundred = 100, half = 0.5, one = 1, zero = 0;
  EXPECT_EQ(Sqrt_(&x), 0.0);
  // vsSqr is the square root, not the square.
  EXPECT_EQ(vsSqr(&eight), std::sqrt(8.0));
  EXPECT_EQ(Power(&two, &eight), 256.0);
  EXPECT_DOUBLE_EQ(Log10(&hundred), 2.0);
  EXPECT_DOUBLE_EQ(Log2(&eight), 3.0);
  // The base comes first: 2 to the power 3 is 8.
  EXPECT_DOUBLE_EQ(LogN(&two, &eight), 3.0);
  EXPECT_DOUBLE_EQ(LnXP1(&zero), 0.0);
  EXPECT_DOUBLE_EQ(Exp(&zero), 1.0);
  EXPECT_EQ(ACos(&two), 0.0);
  EXPECT_EQ(ASin(&x), 0.0);
  EXPECT_DOUBLE_EQ(ASin(&half), std::asin(0.5));
  EXPECT_DOUBLE_EQ(CoTan(&one), 1.0 / std::tan(1.0));
  EXPECT_DOUBLE_EQ(Cos(&zero) + Sin(&zero) + Tan(&zero) + ATan(&zero), 1.0);
  EXPECT_DOUBLE_EQ(vsCos(&zero) + vsSin(&zero) + vsTan(&zero) + vsATan(&zero) + vsExp(&zero), 2.0);
  EXPECT_EQ(Sign(&x), -1);
  EXPECT_EQ(vsSgn(&zero), 0);
  EXPECT_EQ(Maximum(&one, &two), 2.0);
  EXPECT_EQ(Minimum(&one, &two), 1.0);
  EXPECT_EQ(DoubleAbs(&x), 4.0);
}

TEST(NumberFunctions, FormatsInTheCLocale) {
  // Digits applies to FixedPoint only and is held to 18; DollarVal has two decimals throughout.
  // Rounding comes before grouping, so 999.999 gives $1,000.00, and an amount that rounds to zero
  // loses its minus sign in DollarVal but not in FixedPoint.
  struct {
    double X;
    int32_t Digits;
    const char *Fixed, *Dollar;
  } cases[] = {{3.14159, 2, "3.14", "$3.14"},         {2, 0, "2", "$2.00"},
               {-1234567.891, 1, "-1234567.9", "-$1,234,567.89"}, {0.001, 40, "0.001000000000000000", "$0.00"},
               {-0.001, 2, "-0.00", "$0.00"},           {999.999, 2, "1000.00", "$1,000.00"}};
  for (auto c : cases) {
    EXPECT_STREQ(FixedPoint(&c.X, &c.Digits), c.Fixed);
    EXPECT_STREQ(DollarVal(&c.X), c.Dollar);
  }
}

TEST(NumberFunctions, RandFollowsItsSeedAcrossThreadsWithoutLosingSteps) {
  // Every call advances the one seed exactly once, whichever thread makes it:
  // with n = 2^32 - 1 each result is the new seed less one, so a run of
  // calls gives distinct results.
  constexpr int Threads = 4, Calls = 5000;
  std::vector<std::vector<int32_t>> results(Threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([t, &results] {
      int32_t n = -1; // 2^32 - 1 as an unsigned range
      for (int i = 0; i < Calls; ++i)
        results[size_t(t)].push_back(t % 2 ? Rand(&n) : vsRnd(&n));
    });
  for (std::thread &thread : threads)
    thread.join();
  std::set<int32_t> distinct;
  for (const auto &list : results)
    distinct.insert(list.begin(), list.end());
  // If two threads took the same step of the seed, they would return the same number and the set
  // would hold fewer than 20000 values.
  EXPECT_EQ(distinct.size(), size_t(Threads * Calls));
  int32_t ten = 10, zero = 0;
  for (int i = 0; i < 100; ++i) {
    int32_t r = Rand(&ten);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 10);
  }
  EXPECT_EQ(Rand(&zero), 0);
}

// The record (decnum/decnum.cpp): parsing, on each kernel table, and
// comparison; and the normal form that every operation leaves even when
// its precondition is broken.

#include "tests/decnum/support.h"

using namespace decnum_test;

namespace {

class Parse : public Tables {};
DECNUM_TEST_ON_BOTH_TABLES(Parse);

TEST_P(Parse, NormalFormAndSign)
{
    struct Case { const char *text; const char *digits; int negative; };
    const Case cases[] = {
        {"0", "0", 0},   {"-0", "0", 0},  {"+0", "0", 0}, {"0000", "0", 0},
        {"-000", "0", 0}, {"+5", "5", 0}, {"005", "5", 0}, {"-007", "7", 1},
        {"-10", "10", 1}, {"1000", "1000", 0},
    };
    for (const Case &c : cases) {
        DecNum n;
        ASSERT_EQ(DecNumParse(c.text, &n), 0) << c.text;
        EXPECT_STREQ(n.digits, c.digits) << c.text;
        EXPECT_EQ(n.len, (int32_t) std::strlen(c.digits)) << c.text;
        EXPECT_EQ(n.negative != 0, c.negative != 0) << c.text;
    }
}

TEST_P(Parse, Rejects)
{
    const char *bad[] = {"", "+", "-", " 5", "5 ", "--5", "+-5", "5-", "1e3",
                         "1.0", "0x10", "abc", "12a", "\xc3\xa9", "1\x80",
                         "00-1", "0 "};
    for (const char *text : bad) {
        DecNum n;
        n.len = 42;
        EXPECT_EQ(DecNumParse(text, &n), 1) << '"' << text << '"';
        EXPECT_EQ(n.len, 42) << "record written for \"" << text << '"';
    }
}

// Long texts are checked and copied a block at a time: one wrong byte at
// the start, in the middle or at the end of texts of block lengths and
// the lengths around them, including the last block that overlaps the one
// before it, is found; texts without one are copied exactly.
TEST_P(Parse, OneWrongByteInALongText)
{
    // Up to 160 bytes, the wrong byte at every place, so in each kind of
    // block (pairs, a single one, the overlapping last); beyond, at its ends.
    const int lengths[] = {17, 31, 32, 33, 47, 63, 64, 65, 95, 96, 97, 100, 127, 128,
                           129, 160, 1000, 1023};
    // '\xba' is the lowest byte that carries out when a word check adds 70.
    const char wrong[] = {'/', ':', '\0', ' ', '\x80', '\xb9', '\xba', '\xff'};
    for (int n : lengths) {
        std::string text = "1" + Nines(n - 1);
        text[n / 2] = '5';
        DecNum ok;
        ASSERT_EQ(DecNumParseBytes(text.data(), text.size(), &ok), 0) << n;
        EXPECT_EQ(std::string(ok.digits, ok.len), text);
        std::vector<int> places = {0, 1, 31, 32, 63, 64, n / 2, n - 33, n - 32, n - 2, n - 1};
        if (n <= 160) {
            places.clear();
            for (int at = 0; at < n; ++at) {
                places.push_back(at);
            }
        }
        for (int at : places) {
            if (at < 0 || at >= n) {
                continue;
            }
            for (char c : wrong) {
                std::string bad = text;
                bad[at] = c;
                DecNum r;
                r.len = 42;
                EXPECT_EQ(DecNumParseBytes(bad.data(), bad.size(), &r), 1)
                    << n << " digits, byte " << (int) (unsigned char) c << " at " << at;
                EXPECT_EQ(r.len, 42);
            }
        }
    }
}

TEST_P(Parse, LengthLimit)
{
    DecNum n;
    EXPECT_EQ(DecNumParse(Nines(1023).c_str(), &n), 0);
    EXPECT_EQ(n.len, 1023);
    // Leading zeros do not count against the capacity.
    EXPECT_EQ(DecNumParse(("000" + Nines(1023)).c_str(), &n), 0);
    // More digits than a record holds are refused, never copied.
    EXPECT_EQ(DecNumParse(Nines(1024).c_str(), &n), 1);
    EXPECT_EQ(DecNumParse(("-" + Nines(5000)).c_str(), &n), 1);
}

TEST_P(Parse, CountedBytes)
{
    // The counted form takes every byte as part of the text: a NUL byte is
    // not a digit, wherever it is.
    struct Case { std::string text; bool ok; };
    const Case cases[] = {
        {std::string("12\0junk", 7), false}, {std::string("\0", 1), false},
        {std::string("0\0", 2), false},      {std::string("-\0" "5", 3), false},
        {std::string("5\0", 2), false},      {Nines(1022) + std::string("\0", 1), false},
        {std::string("\0" "1", 2), false},   {"-007", true}, {"+0", true},
        {Nines(16), true}, {Nines(17), true}, {"1" + std::string(15, '0') + "x", false},
        {std::string(16, '0') + "9", true},  {Nines(1023), true}, {Nines(1024), false},
    };
    for (const Case &c : cases) {
        DecNum n, m;
        n.len = 42;
        int rc = DecNumParseBytes(c.text.data(), c.text.size(), &n);
        EXPECT_EQ(rc, c.ok ? 0 : 1) << c.text.size() << " bytes";
        if (c.ok) {
            // Same record as the NUL-terminated form.
            ASSERT_EQ(DecNumParse(c.text.c_str(), &m), 0);
            EXPECT_STREQ(n.digits, m.digits);
            EXPECT_EQ(n.len, m.len);
            EXPECT_EQ(n.negative, m.negative);
        } else {
            EXPECT_EQ(n.len, 42) << "record written for a refused text";
        }
    }
}

TEST(Compare, SignedAndMagnitude)
{
    struct Case { const char *a, *b; int signedCmp, magCmp; };
    const Case cases[] = {
        {"-10", "-9", -1, 1}, {"-1", "0", -1, 1},  {"9", "10", -1, -1},
        {"-0", "0", 0, 0},    {"-10", "9", -1, 1}, {"123", "124", -1, -1},
        {"-123", "-124", 1, -1}, {"5", "-5", 1, 0}, {"100", "99", 1, 1},
        {"-100", "-99", -1, 1},  {"42", "42", 0, 0},
    };
    for (const Case &c : cases) {
        DecNum a = Num(c.a), b = Num(c.b);
        EXPECT_EQ(DecNumCompare(&a, &b), c.signedCmp) << c.a << " <> " << c.b;
        EXPECT_EQ(DecNumCompare(&b, &a), -c.signedCmp) << c.b << " <> " << c.a;
        EXPECT_EQ(DecNumCompareMag(&a, &b), c.magCmp) << c.a << " |<>| " << c.b;
    }
}

// Calls that break a precondition.  A debug build asserts; without
// assertions each call stays inside every buffer and leaves a record in
// normal form (under the sanitizers this also covers the routines' own
// scratch space).
TEST(MagnitudeDeathTest, BrokenPreconditions)
{
    struct Case { const char *what; MagFn fn; std::string a, b; const char *assertion; };
    const Case cases[] = {
        {"1023 nines + 1", DecNumAddMag, Nines(1023), "1", "longer than 1023"},
        {"1023 nines + 1023 nines", DecNumAddMag, Nines(1023), Nines(1023), "longer than 1023"},
        {"1 - 5", DecNumSubMag, "1", "5", "CompareMag"},
        {"5 - 99", DecNumSubMag, "5", "99", "CompareMag"},
        {"512 x 512 digits", DecNumMulMag, Nines(512), Nines(512), "longer than 1023"},
        {"1023 x 1023 digits", DecNumMulMag, Nines(1023), Nines(1023), "longer than 1023"},
        {"5 / 0", DecNumDivMag, "5", "0", "division by zero"},
    };
    for (const Case &c : cases) {
        const DecNum a = Num(c.a), b = Num(c.b);
        Guarded g;
        std::memset(g.guard, 0x5A, sizeof g.guard);
#ifdef NDEBUG
        (void) c.assertion;
        c.fn(&a, &b, &g.n);
        ExpectSane(g, c.what);
#else
        EXPECT_DEATH(c.fn(&a, &b, &g.n), c.assertion) << c.what;
#endif
    }
}

}  // namespace

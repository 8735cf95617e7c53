/*
 * decnum.cpp --
 *
 *	Parsing, comparison and schoolbook arithmetic on DecNum magnitudes.
 */

#include "decnum/decnum.h"
#include "decnum/kernels.h"
#include "decnum/platform.h"

#include <assert.h>
#include <string.h>

namespace {

const int kCap = DECNUM_MAX_DIGITS;

inline int Clamp(int c) { return (c > 0) - (c < 0); }

/* Three-way comparison of two digit strings in normal form. */
inline int CompareDigits(const char *a, int la, const char *b, int lb)
{
    if (la != lb) {
        return la < lb ? -1 : 1;
    }
    return Clamp(memcmp(a, b, (size_t) la));
}

/*
 * Copies `n` digits to out and terminates them.  The source is never out
 * itself.  Short runs are copied in line: a library call costs more than
 * the copy of a few digits.
 */
inline void Store(DecNum *out, const char *src, int n)
{
    if (n <= 16) {
        for (int i = 0; i < n; ++i) {
            out->digits[i] = src[i];
        }
    } else {
        memcpy(out->digits, src, (size_t) n);
    }
    out->digits[n] = '\0';
    out->len = n;
}

/* Drops leading zeros of a digit run, keeping at least one digit. */
inline void SkipZeros(const char **p, int *n)
{
    while (*n > 1 && **p == '0') {
        ++*p;
        --*n;
    }
}

/*
 * Writes the low lx digits of the sum of the digit runs x (lx digits) and
 * y (ly digits), with lx >= ly, so that they end just before `end`, and
 * returns the carry out of the top digit (0 or 1), whose digit "1" is the
 * caller's to write.  The lx bytes before `end` overlap neither run.  The
 * columns of both runs go through the kernel table when there are eight
 * or more; the digits of x beyond y are copied, and a carry runs through
 * their nines.
 */
inline unsigned AddRuns(char *end, const char *x, int lx, const char *y, int ly)
{
    unsigned carry = 0;
    if (ly >= 8) {
        carry = DECNUM_KERNEL(addColumns)(end, x + lx, y + ly, ly);
    } else {
        for (int k = 1; k <= ly; ++k) {
            const int d = (x[lx - k] - '0') + (y[ly - k] - '0') + (int) carry;
            carry = d >= 10;
            end[-k] = (char) ('0' + (carry ? d - 10 : d));
        }
    }
    int rest = lx - ly;
    const char *xp = x + rest;
    char *op = end - ly;
    while (carry && rest > 0) {
        --xp;
        --rest;
        if (*xp == '9') {
            *--op = '0';
        } else {
            *--op = (char) (*xp + 1);
            carry = 0;
        }
    }
    if (rest > 0) {
        memcpy(op - rest, xp - rest, (size_t) rest);
    }
    return carry;
}

/*
 * Whether x + y carries out of its top digit (lx >= ly), read from the
 * top: the sum carries out when its top column does, and a column of
 * x's digits alone carries only if it is a nine that a carry reaches;
 * where both runs have digits, a column that sums to more than nine
 * carries whatever comes in, one that sums to less does not, and one
 * that sums to nine carries what comes in, so the first column from the
 * top whose sum is not nine decides (none: no carry).  Usually that is
 * the top column itself.
 */
inline int TopCarry(const char *x, int lx, const char *y, int ly)
{
    const int d = lx - ly;
    for (int k = 0; k < d; ++k) {
        if (x[k] != '9') {
            return 0;
        }
    }
    for (int k = 0; k < ly; ++k) {
        const int s = (x[d + k] - '0') + (y[k] - '0');
        if (s != 9) {
            return s > 9;
        }
    }
    return 0;
}

} // namespace

int DecNumParse(const char *text, DecNum *out)
{
    if (text == nullptr) {
        return 1;
    }
    return DecNumParseBytes(text, strlen(text), out);
}

namespace {

/* A text without its sign and leading zeros, of more than 16 digits: the
 * digits are copied and checked in one pass by the kernel table.  Its own
 * function, reached by a jump, so that the short texts' path saves no
 * registers for the call. */
DUZEROR_NOINLINE int ParseLong(const char *p, size_t n, int negative, DecNum *out)
{
    if (n > (size_t) kCap) {
        return 1;
    }
    if (DECNUM_KERNEL(copyDigits)(out->digits, p, (int) n) != 0) {
        /* The record's digits may now hold the refused text, which no
         * caller reads. */
        return 1;
    }
    out->digits[n] = '\0';
    out->len = (int32_t) n;
    out->negative = negative;           /* not zero: that has one digit */
    return 0;
}

} // namespace

int DecNumParseBytes(const char *text, size_t length, DecNum *out)
{
    if (text == nullptr || out == nullptr || length == 0) {
        return 1;
    }
    const char *p = text;
    const char *end = text + length;
    const int negative = (*p == '-');
    if (*p == '-' || *p == '+') {
        if (++p == end) {
            return 1;           /* a lone sign is not a number */
        }
    }
    while (*p == '0' && p + 1 < end) {
        ++p;
    }
    const size_t n = (size_t) (end - p);
    if (n > 16) {
        return ParseLong(p, n, negative, out);
    }
    /* Short texts, the common case: every byte must be a digit, a NUL
     * byte included; a plain loop, no vector set-up, and the copy in
     * line, cheaper than a call. */
    for (size_t i = 0; i < n; ++i) {
        if ((uint8_t) (p[i] - '0') > 9) {
            return 1;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        out->digits[i] = p[i];
    }
    out->digits[n] = '\0';
    out->len = (int32_t) n;
    out->negative = negative && *p != '0';   /* -0, -000: plain zero */
    return 0;
}

int DecNumCompare(const DecNum *a, const DecNum *b)
{
    if (a->negative && !b->negative) {
        return -1;
    }
    if (!a->negative && b->negative) {
        return 1;
    }
    int c = CompareDigits(a->digits, a->len, b->digits, b->len);
    return a->negative ? -c : c;
}

int DecNumCompareMag(const DecNum *a, const DecNum *b)
{
    return CompareDigits(a->digits, a->len, b->digits, b->len);
}

void DecNumAddMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    const DecNum *x = a->len >= b->len ? a : b;
    const DecNum *y = a->len >= b->len ? b : a;
    if (x->len <= 16) {
        /* Short operands, the common case: the school method in line,
         * right to left with a carry, and no kernel to call. */
        char sum[17];
        int k = 17;
        int j = y->len;
        int carry = 0;
        for (int i = x->len - 1; i >= 0; --i) {
            const int d = (x->digits[i] - '0') + carry + (--j >= 0 ? y->digits[j] - '0' : 0);
            carry = d >= 10;
            sum[--k] = (char) ('0' + (carry ? d - 10 : d));
        }
        if (carry) {
            sum[--k] = '1';
        }
        Store(out, sum + k, 17 - k);
        return;
    }
    /* The sum's length is known before it is formed, so that its digits
     * go straight into out, where it is neither operand. */
    const int lx = x->len;
    const int c = TopCarry(x->digits, lx, y->digits, y->len);
    char buf[kCap + 1];
    if (lx + c > kCap) {
        /* Broken precondition: keep the low 1023 digits, in normal form. */
        assert(!"DecNumAddMag: sum longer than 1023 digits");
        AddRuns(buf + lx, x->digits, lx, y->digits, y->len);
        const char *p = buf;
        int n = lx;
        SkipZeros(&p, &n);
        Store(out, p, n);
        return;
    }
    char *const dst = out == a || out == b ? buf : out->digits;
    dst[0] = '1';                       /* the top digit, if it carries */
    const unsigned carry = AddRuns(dst + c + lx, x->digits, lx, y->digits, y->len);
    assert((int) carry == c);
    (void) carry;
    const int n = lx + c;
    if (dst == buf) {
        Store(out, buf, n);
    } else {
        out->digits[n] = '\0';
        out->len = n;
    }
}

void DecNumSubMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    assert(DecNumCompareMag(a, b) >= 0);
    if (a->len <= 16 && b->len <= a->len) {
        /* Short operands: the school method in line, right to left with
         * a borrow; |a| >= |b| leaves none at the top. */
        char diff[16];
        int j = b->len;
        int borrow = 0;
        for (int i = a->len - 1; i >= 0; --i) {
            const int d = (a->digits[i] - '0') - borrow - (--j >= 0 ? b->digits[j] - '0' : 0);
            borrow = d < 0;
            diff[i] = (char) ('0' + (borrow ? d + 10 : d));
        }
        const char *p = diff;
        int n = a->len;
        SkipZeros(&p, &n);
        Store(out, p, n);
        return;
    }
    char buf[kCap + 1];
    memcpy(buf, a->digits, (size_t) a->len);
    if (b->len <= a->len) {
        DecNumSubRuns(buf, a->len, b->digits, b->len);
    }
    const char *p = buf;
    int n = a->len;
    SkipZeros(&p, &n);
    Store(out, p, n);
}

void DecNumMulMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    if (a->len + b->len > kCap) {
        assert(!"DecNumMulMag: operands longer than 1023 digits together");
        Store(out, "0", 1);
        return;
    }
    if (a->digits[0] == '0' || b->digits[0] == '0') {
        Store(out, "0", 1);
        return;
    }
    /*
     * Column sums of the digit products, least significant column first
     * (DecNumMulColumns), then one carry pass.  A column adds at most
     * min(la, lb) products of at most 81, and min(la, lb) <= 511 when
     * la + lb <= 1023, so 16 bits hold every column.
     */
    const DecNum *x = a->len >= b->len ? a : b;
    const DecNum *y = a->len >= b->len ? b : a;
    const int lx = x->len;
    const int ly = y->len;
    const int lp = lx + ly;
    if (ly == 1) {
        /* A one-digit multiplier: one row of the school method, right to
         * left with a carry, and no columns to set up. */
        const uint32_t d = (uint32_t) (y->digits[0] - '0');
        char row[kCap + 1];
        uint32_t carry = 0;
        for (int i = lx - 1; i >= 0; --i) {
            const uint32_t t = (uint32_t) (x->digits[i] - '0') * d + carry;
            carry = t / 10;
            row[i + 1] = (char) ('0' + (t - carry * 10));
        }
        row[0] = (char) ('0' + carry);
        const char *p = row;
        int n = lx + 1;
        SkipZeros(&p, &n);
        Store(out, p, n);
        return;
    }
    uint8_t xv[kCap];
    uint8_t yv[kCap];
    uint16_t col[kCap + 64];   /* 64 columns of scratch at the end */

    if (lx >= 32) {
        DECNUM_KERNEL(toValues)(xv, x->digits, lx);
        DECNUM_KERNEL(toValues)(yv, y->digits, ly);
    } else {
        /* A few digits: turned into values in line, cheaper than a call. */
        for (int i = 0; i < lx; ++i) {
            xv[i] = (uint8_t) (x->digits[lx - 1 - i] - '0');
        }
        for (int j = 0; j < ly; ++j) {
            yv[j] = (uint8_t) (y->digits[ly - 1 - j] - '0');
        }
    }
    DECNUM_KERNEL(mulColumns)(xv, lx, yv, ly, col);

    /* The carries, made once: the lp digits end at the end of buf, with
     * room for the kernel's scratch in front.  A short product takes the
     * four chains in line: over a few columns they finish sooner than the
     * five dependent rounds of the AVX2 pass.  (With the portable table
     * alone, the two branches are one, made in line once.) */
    char buf[32 + kCap];
    if (!DECNUM_AVX2 || lp <= 24) {
        DecNumCarryColumnsPortable(col, lp, buf + sizeof buf);
    } else {
        DECNUM_KERNEL(carryColumns)(col, lp, buf + sizeof buf);
    }
    /* The product has lp or lp - 1 digits; the carries are used up. */
    const char *p = buf + sizeof buf - lp;
    int n = lp;
    SkipZeros(&p, &n);
    Store(out, p, n);
}

namespace {

/*
 * Short division by a one-digit divisor d: the remainder is a single
 * digit, each dividend digit brought down makes it at most two, and the
 * quotient digit is their quotient by d, taken as a multiplication by a
 * reciprocal (exact: with M = ceil(2^32 / d), t M / 2^32 exceeds t / d by
 * less than t / 2^32, far below the 1 / d by which t / d falls short of
 * the next integer).  Writes all la quotient digits.
 */
void DivByDigit(const char *a, int la, const char *b, char *quot)
{
    const uint32_t d = (uint32_t) (b[0] - '0');
    const uint64_t inv = ((1ull << 32) + d - 1) / d;
    uint32_t r = 0;
    for (int i = 0; i < la; ++i) {
        const uint32_t t = r * 10 + (uint32_t) (a[i] - '0');
        const uint32_t q = (uint32_t) ((t * inv) >> 32);
        r = t - q * d;
        quot[i] = (char) ('0' + q);
    }
}

} // namespace

void DecNumDivMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    const int la = a->len;
    const int lb = b->len;
    if (lb == 0 || b->digits[0] == '0') {
        assert(!"DecNumDivMag: division by zero");
        Store(out, "0", 1);
        return;
    }
    if (la < lb) {
        Store(out, "0", 1);             /* fewer digits than the divisor */
        return;
    }
    /*
     * The strategy by divisor length and quotient length (kernels.h has
     * their contracts):
     * - one digit: the remainder is one digit, no multiples to make;
     * - a quotient of fewer than 24 digits by 2 to 15 digits: the
     *   remainder fits one or two 64-bit words with the divisor's
     *   multiples, and each digit is one short chain;
     * - the same by 16 to 127 digits: it fits up to four AVX2 registers
     *   (the portable table runs the column division here);
     * - everything else: the column division, which sets up more (the
     *   divisor's multiples as columns, with AVX2 its columns in pairs)
     *   and then takes the least work and the shortest chain per digit.
     * Each writes the quotient digits from place lb - 1 on (the ones
     * before are zeros); at most one more zero follows them.
     */
    char quot[kCap + 1];
    const char *p = quot + lb - 1;
    int n = la - lb + 1;
    if (lb == 1) {
        DivByDigit(a->digits, la, b->digits, quot);
    } else if (n < 24 && lb <= 15) {
        DECNUM_KERNEL(divWords)(a->digits, la, b->digits, lb, quot);
    } else if (n < 24 && lb <= 127) {
        DECNUM_KERNEL(divRegisters)(a->digits, la, b->digits, lb, quot);
    } else {
        DECNUM_KERNEL(divColumns)(a->digits, la, b->digits, lb, quot);
    }
    SkipZeros(&p, &n);
    Store(out, p, n);
}

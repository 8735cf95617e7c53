/*
 * decnum.cpp --
 *
 *	Parsing, comparison and schoolbook arithmetic on DecNum magnitudes.
 */

#include "decnum/decnum.h"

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

/* Copies `n` digits to out and terminates them. */
inline void Store(DecNum *out, const char *src, int n)
{
    memmove(out->digits, src, (size_t) n);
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
 * A record with one digit of head room, for the multiples of a 1023-digit
 * divisor (9 times such a divisor can need 1024 digits).
 */
struct Wide {
    char digits[kCap + 2];
    int len;
};

/* w = d * |b| for a single digit d of 1 to 9. */
void MulDigitWide(const DecNum *b, int d, Wide *w)
{
    char buf[kCap + 2];
    int pos = kCap + 1;
    int carry = 0;
    for (int i = b->len - 1; i >= 0; --i) {
        int t = (b->digits[i] - '0') * d + carry;
        buf[--pos] = (char) ('0' + t % 10);
        carry = t / 10;
    }
    if (carry != 0) {
        buf[--pos] = (char) ('0' + carry);
    }
    w->len = kCap + 1 - pos;
    memcpy(w->digits, buf + pos, (size_t) w->len);
    w->digits[w->len] = '\0';
}

/* w -= |b|; the caller guarantees w >= |b|. */
void SubWide(Wide *w, const DecNum *b)
{
    int borrow = 0;
    int j = b->len - 1;
    for (int i = w->len - 1; i >= 0; --i, --j) {
        int s = (w->digits[i] - '0') - (j >= 0 ? b->digits[j] - '0' : 0) - borrow + 10;
        w->digits[i] = (char) ('0' + s % 10);
        borrow = 1 - s / 10;
    }
    const char *p = w->digits;
    int n = w->len;
    SkipZeros(&p, &n);
    memmove(w->digits, p, (size_t) n);
    w->digits[n] = '\0';
    w->len = n;
}

} // namespace

int DecNumParse(const char *text, DecNum *out)
{
    if (text == nullptr || out == nullptr || text[0] == '\0') {
        return 1;
    }
    int negative = (text[0] == '-');
    const char *p = text;
    if (*p == '-' || *p == '+') {
        ++p;
    }
    if (*p == '\0') {
        return 1;               /* a lone sign is not a number */
    }
    while (p[0] == '0' && p[1] != '\0') {
        ++p;
    }
    if (p[0] == '0') {
        negative = 0;           /* -0, -000: plain zero */
    }
    const char *q = p;
    while (*q != '\0') {
        if (*q < '0' || *q > '9') {
            return 1;
        }
        ++q;
    }
    if (q - p > kCap) {
        return 1;
    }
    Store(out, p, (int) (q - p));
    out->negative = negative;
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
    char buf[kCap + 1];
    int pos = kCap;
    int i = a->len - 1;
    int j = b->len - 1;
    int carry = 0;

    buf[kCap] = '\0';
    while (i >= 0 || j >= 0) {
        int s = carry;
        if (i >= 0) {
            s += a->digits[i--] - '0';
        }
        if (j >= 0) {
            s += b->digits[j--] - '0';
        }
        if (pos == 0) {
            assert(!"DecNumAddMag: sum longer than 1023 digits");
            break;
        }
        buf[--pos] = (char) ('0' + s % 10);
        carry = s / 10;
    }
    if (carry != 0) {
        if (pos > 0) {
            buf[--pos] = (char) ('0' + carry);
        } else {
            assert(!"DecNumAddMag: sum longer than 1023 digits");
        }
    }
    const char *p = buf + pos;
    int n = kCap - pos;
    SkipZeros(&p, &n);          /* only matters for a broken precondition */
    Store(out, p, n);
}

void DecNumSubMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    assert(DecNumCompareMag(a, b) >= 0);
    char buf[kCap + 1];
    int pos = kCap;
    int j = b->len - 1;
    int borrow = 0;

    buf[kCap] = '\0';
    for (int i = a->len - 1; i >= 0; --i, --j) {
        int s = (a->digits[i] - '0') - (j >= 0 ? b->digits[j] - '0' : 0) - borrow + 10;
        buf[--pos] = (char) ('0' + s % 10);
        borrow = 1 - s / 10;
    }
    const char *p = buf + pos;
    int n = kCap - pos;
    SkipZeros(&p, &n);
    Store(out, p, n);
}

void DecNumMulMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    DecNum acc;
    DecNum partial;

    DecNumParse("0", &acc);
    if (a->len + b->len > kCap) {
        assert(!"DecNumMulMag: operands longer than 1023 digits together");
        Store(out, acc.digits, acc.len);
        return;
    }
    if (a->digits[0] == '0' || b->digits[0] == '0') {
        Store(out, acc.digits, acc.len);
        return;
    }
    for (int k = 0; k < b->len; ++k) {
        int d = b->digits[b->len - 1 - k] - '0';
        /* Partial product a * d, built right to left in front of k zeros. */
        int pos = kCap - k;
        partial.digits[kCap] = '\0';
        memset(partial.digits + pos, '0', (size_t) k);
        int carry = 0;
        for (int i = a->len - 1; i >= 0; --i) {
            int t = (a->digits[i] - '0') * d + carry;
            partial.digits[--pos] = (char) ('0' + t % 10);
            carry = t / 10;
        }
        if (carry != 0) {
            partial.digits[--pos] = (char) ('0' + carry);
        }
        const char *p = partial.digits + pos;
        int n = kCap - pos;
        SkipZeros(&p, &n);      /* a zero digit of b gives a run of zeros */
        memmove(partial.digits, p, (size_t) n + 1);
        partial.len = n;
        DecNumAddMag(&acc, &partial, &acc);
    }
    Store(out, acc.digits, acc.len);
}

void DecNumDivMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    if (b->len == 0 || b->digits[0] == '0') {
        assert(!"DecNumDivMag: division by zero");
        Store(out, "0", 1);
        return;
    }
    char quot[kCap + 1];
    int qlen = 0;
    DecNum rem;
    Wide trial;
    rem.len = 0;
    rem.digits[0] = '\0';

    int pos = 0;
    while (pos < a->len) {
        /* Bring down digits until the remainder reaches the divisor. */
        bool reached = false;
        while (pos < a->len) {
            char c = a->digits[pos++];
            if (rem.len == 0 && c == '0') {
                quot[qlen++] = '0';
                continue;
            }
            rem.digits[rem.len++] = c;
            rem.digits[rem.len] = '\0';
            if (DecNumCompareMag(&rem, b) < 0) {
                quot[qlen++] = '0';
                continue;
            }
            reached = true;
            break;
        }
        if (!reached) {
            break;
        }
        /* Step down from nine times the divisor. */
        int digit = 9;
        MulDigitWide(b, 9, &trial);
        while (CompareDigits(trial.digits, trial.len, rem.digits, rem.len) > 0) {
            SubWide(&trial, b);
            --digit;
        }
        quot[qlen++] = (char) ('0' + digit);
        /* The trial is now at most the remainder, so it fits a DecNum. */
        DecNum t;
        Store(&t, trial.digits, trial.len);
        DecNumSubMag(&rem, &t, &rem);
        if (rem.len == 1 && rem.digits[0] == '0') {
            rem.len = 0;
            rem.digits[0] = '\0';
        }
    }
    const char *p = quot;
    int n = qlen;
    SkipZeros(&p, &n);
    Store(out, p, n);
}

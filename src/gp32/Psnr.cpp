// A decimal logarithm from basic operations alone, since the library's may
// differ in its last bit from one machine to the next.
#include "gp32/Psnr.h"

#include <cstdio>

namespace {

constexpr double ln2 = 0.69314718055994530942;
constexpr double ln10 = 2.30258509299404568402;
constexpr double sqrtHalf = 0.70710678118654752440;

// ln(x) for x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), then
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172, by its series.
double naturalLog(double x)
{
    int exponent = 0;
    while (x >= 2.0) {
        x *= 0.5;
        ++exponent;
    }
    while (x < 1.0) {
        x *= 2.0;
        --exponent;
    }
    if (x >= 2.0 * sqrtHalf) {
        x *= 0.5;
        ++exponent;
    }
    const double s = (x - 1.0) / (x + 1.0);
    const double s2 = s * s;
    double term = s;
    double sum = 0.0;
    for (int k = 1; k <= 41; k += 2) {
        sum += term / k;
        term *= s2;
    }
    return 2.0 * sum + exponent * ln2;
}

}  // namespace

Psnr psnrOf(std::uint64_t squaredError, std::uint64_t pixels)
{
    if (squaredError == 0 || pixels == 0)
        return Psnr{};
    // 255² x 3 x pixels / squaredError, the ratio of the peak to the mean.
    const double ratio = 195075.0 * static_cast<double>(pixels) / static_cast<double>(squaredError);
    // At least 1: no 8-bit channel is off by more than 255.
    const double tenths = 100.0 * naturalLog(ratio) / ln10;
    return Psnr{false, static_cast<int>(tenths + 0.5)};
}

void formatPsnr(const Psnr& psnr, char* text)
{
    if (psnr.exact) {
        std::snprintf(text, 16, "inf");
        return;
    }
    std::snprintf(text, 16, "%d.%d", psnr.tenths / 10, psnr.tenths % 10);
}

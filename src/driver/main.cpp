// gp32conv: converts one Windows bitmap into data for the GP32 console.
#include "driver/RunSequence.h"

int main(int argc, char* argv[])
{
    return runConverter(argc, argv);
}

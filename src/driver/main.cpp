// gp32conv: converts one picture, a Windows bitmap or a PNG, into data for
// the GP32 console.
#include "console/Console.h"
#include "driver/RunSequence.h"

int main(int argc, char* argv[])
{
    // Where the messages go is looked at here, once, and not in the run
    // itself, which the tests call in their own process.
    const ConsoleSession console;
    return runConverter(argc, argv);
}

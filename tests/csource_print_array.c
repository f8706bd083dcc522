/* Prints an array of a converted C source file: its element count, then each
   element in decimal, one a line. Built by the C source tests with
   -I<folder of picture_array.c> -DARRAY_NAME=<the array's name>, so that the
   count comes from the compiler's own sizeof of the array as declared. */
#include <stdio.h>

#include "picture_array.c"

int main(void)
{
    size_t i;
    const size_t count = sizeof ARRAY_NAME / sizeof ARRAY_NAME[0];
    if (sizeof ARRAY_NAME[0] != sizeof(unsigned short)) {
        printf("not an array of unsigned short\n");
        return 1;
    }
    printf("%lu\n", (unsigned long)count);
    for (i = 0; i < count; ++i)
        printf("%u\n", (unsigned)ARRAY_NAME[i]);
    return 0;
}

// Program entry.
#include <cstdio>

int main()
{
    printf("Server revision  2900\n");
    return 0;
}

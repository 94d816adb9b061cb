// The library's tree operations from the command line, for the black-box test of links:
//     treeprobe list DIR          the entries ListFiles finds (recursive), one a line
//     treeprobe copy FROM TO      CopyTree; prints "ok" or "failed"
//     treeprobe delete DIR        DeleteTree; prints the number of folder removals
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "corvid/base/dynarray.h"
#include "corvid/os/osysfile.h"

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "list") == 0) {
        DYNARRAY list;
        int n = OSYS::ListFiles(argv[2], "*.*", &list, TRUE);
        for (int i = 0; i < list.Count(); i++)
            printf("%s\n", list.Get(i)->Buffer);
        printf("count=%d\n", n);
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "copy") == 0) {
        printf("%s\n", OSYS::CopyTree(argv[2], argv[3], "*.*", TRUE, FALSE) ? "ok" : "failed");
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "delete") == 0) {
        printf("removals=%d\n", OSYS::DeleteTree(argv[2], "*.*", TRUE));
        return 0;
    }
    fprintf(stderr, "usage: treeprobe list DIR | copy FROM TO | delete DIR\n");
    return 2;
}

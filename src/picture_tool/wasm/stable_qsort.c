// qsort as the native C library's merge sort does it, so that the quantiser puts entries that
// compare alike (colours of the same popularity, points at the same distance) in the same order
// here as in vilo-picture: the C library of wasm32-wasi sorts with smoothsort, which does not.
// The quantiser's popularity comparison never answers "equal", so not only stability but the
// merge itself must be the same: the first half of n is n / 2 elements, and the left element goes
// first unless the comparison puts it after the right one.
#include <stdlib.h>
#include <string.h>

static void mergeSort(char* base, char* scratch, size_t count, size_t size,
                      int (*compare)(const void*, const void*)) {
    if (count < 2) return;
    const size_t half = count / 2;
    char* right = base + half * size;
    mergeSort(base, scratch, half, size, compare);
    mergeSort(right, scratch, count - half, size, compare);
    // The left run is copied aside and merged back; on a tie the left element goes first.
    memcpy(scratch, base, half * size);
    char *l = scratch, *lEnd = scratch + half * size, *r = right, *rEnd = base + count * size;
    char* out = base;
    while (l < lEnd && r < rEnd) {
        if (compare(l, r) <= 0) {
            memmove(out, l, size);
            l += size;
        } else {
            memmove(out, r, size);
            r += size;
        }
        out += size;
    }
    memcpy(out, l, (size_t)(lEnd - l));
}

void qsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
    if (count < 2 || size == 0) return;
    char* scratch = malloc((count / 2) * size);
    if (!scratch) abort();
    mergeSort(base, scratch, count, size, compare);
    free(scratch);
}

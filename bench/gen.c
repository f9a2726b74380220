/* Writes a prefix, COUNT copies of a piece, then a suffix, as fast as a pipe
 * takes them: the feeder of the throughput benchmarks.
 *
 *   gen PREFIX PIECE COUNT SUFFIX */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void put(const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(1, p, n);
    if (w <= 0) exit(1);
    p += w;
    n -= (size_t)w;
  }
}

int main(int argc, char **argv) {
  static char block[1 << 20];
  if (argc != 5) return 2;
  size_t piece = strlen(argv[2]);
  unsigned long long count = strtoull(argv[3], NULL, 10);
  if (piece == 0 || piece > sizeof block) return 2;
  size_t per_block = sizeof block / piece;
  for (size_t k = 0; k < per_block; ++k)
    memcpy(block + k * piece, argv[2], piece);
  put(argv[1], strlen(argv[1]));
  while (count > 0) {
    size_t n = count < per_block ? (size_t)count : per_block;
    put(block, n * piece);
    count -= n;
  }
  put(argv[4], strlen(argv[4]));
  return 0;
}

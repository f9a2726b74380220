/* The least any process costs: the reference point of the benchmarks. */
int main(void) {
  return 0;
}

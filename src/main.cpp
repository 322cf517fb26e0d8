// Program entry: builds the single application object and runs it.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc > 1) {
    std::printf("usage: quillmoor [name=value ...]\n");
    return 0;
  }
  std::fprintf(stderr, "quillmoor: the windowed run is not available yet\n");
  return 1;
}

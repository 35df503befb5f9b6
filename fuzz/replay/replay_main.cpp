// A fuzz target's entry function as an ordinary program: runs it once on every file of the folders
// (or on the files) named on the command line, in name order, the way the test suite replays each
// target's corpus. A folder that does not exist is passed over; finding no input at all fails.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool ReadFile(const std::string &path, std::vector<uint8_t> *bytes) {
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}

// The regular files of a folder, or the path itself when it names a file.
std::vector<std::string> Inputs(const std::string &path) {
  std::vector<std::string> inputs;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return inputs;
  if (!S_ISDIR(info.st_mode)) return {path};
  DIR *folder = opendir(path.c_str());
  if (!folder) return inputs;
  while (const dirent *entry = readdir(folder)) {
    std::string file = path + "/" + entry->d_name;
    if (entry->d_name[0] != '.' && stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) inputs.push_back(file);
  }
  closedir(folder);
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

}  // namespace

int main(int argc, char **argv) {
  size_t count = 0;
  std::vector<uint8_t> bytes;
  for (int i = 1; i < argc; i++) {
    for (const std::string &input : Inputs(argv[i])) {
      if (!ReadFile(input, &bytes)) {
        fprintf(stderr, "Cannot read %s\n", input.c_str());
        return 1;
      }
      // The exact size in a buffer of its own, so that a read past the input is caught.
      std::vector<uint8_t> copy(bytes);
      fprintf(stderr, "replaying %s\n", input.c_str());
      LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
      count++;
    }
  }
  printf("%zu inputs replayed\n", count);
  return count ? 0 : 1;
}

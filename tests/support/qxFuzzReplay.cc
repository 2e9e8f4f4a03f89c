// qxFuzzReplay.cc -- replays a fuzz target's corpus without libFuzzer, so
// that ctest runs every checked-in input under the sanitizers.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Feeds files one by one to the fuzz entry point: an argument that is a directory gives every
// regular file beneath it, any other existing path gives itself, and a missing path is skipped. It
// then prints how many inputs it replayed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int count = 0;
    for (int i = 1; i < argc; i++) {
        std::vector<fs::path> files;
        if (fs::is_directory(argv[i])) {
            for (const auto& entry : fs::recursive_directory_iterator(argv[i]))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (fs::exists(argv[i])) {
            files.emplace_back(argv[i]);
        }
        for (const auto& path : files) {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
            // The status is 0 whatever the inputs did, so a failing input shows only if the entry
            // point ends the process itself.
            LLVMFuzzerTestOneInput(data.data(), data.size());
            count++;
        }
    }
    printf("replayed %d inputs\n", count);
    return 0;
}

// Runs the farm sweep and prints its table: every farm of the project on both 30-year climates over
// their whole range, as given and in each variant. Ends with 1 when a run ended on a fault of the
// model rather than for a reason in its input.
//
//   farm_sweep [--years N] [--part K/N] [FARM...]
//
// --years N runs only the first N years of each climate; --part K/N runs every N-th run from the
// K-th (1-based), so that N processes share the sweep; FARM names keep only those farms.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/farm_sweep/sweep.h"

int main(int argc, char** argv) {
    int years = 0, part = 1, parts = 1;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--years") == 0 && i + 1 < argc) {
            years = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--part") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d/%d", &part, &parts) != 2 || parts < 1 || part < 1 ||
                part > parts) {
                std::fprintf(stderr, "farm_sweep: --part takes K/N with 1 <= K <= N\n");
                return 2;
            }
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: farm_sweep [--years N] [--part K/N] [FARM...]\n");
            return 2;
        } else {
            names.emplace_back(argv[i]);
        }
    }
    int index = 0, unsound = 0;
    std::printf("%s\n", sweep::TableHeader().c_str());
    for (const sweep::Farm& farm : sweep::AllFarms()) {
        if (!names.empty() && std::find(names.begin(), names.end(), farm.name) == names.end()) continue;
        for (const sweep::Climate& climate : sweep::Climates())
            for (sweep::Variant v : sweep::kVariants) {
                if (index++ % parts != part - 1) continue;
                const sweep::Run run{farm, climate, v, years};
                const sweep::Result result = sweep::RunOne(run);
                if (!result.sound) ++unsound;
                std::printf("%s\n", sweep::TableRow(run, result).c_str());
                std::fflush(stdout);
            }
    }
    return unsound == 0 ? 0 : 1;
}

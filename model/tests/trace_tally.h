#pragma once
// Comparison bookkeeping of the trace tests: every compared value is tallied by routine and
// field (how many, how many bit for bit, the largest relative difference and where), every
// branch a sample took is counted, and a summary is printed at the end of a trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace trace {

struct FieldStat {
    long compared = 0;
    long exact = 0;
    double worst = 0;  // relative to the comparison's scale
    std::string worstWhere;
    int reported = 0;
};

class Tally {
public:
    // Values agree when they differ by no more than `rel` of the largest of |model|, |ref| and
    // `scale` (the size of the terms the value was computed from), or by `abs`.
    void Near(const std::string& routine, const std::string& field, double model, double ref,
              const std::string& where, double scale = 0, double rel = 2e-6, double abs = 1e-15) {
        FieldStat& f = FFields[routine + " " + field];
        ++f.compared;
        if (model == ref || (std::isnan(model) && std::isnan(ref))) {
            ++f.exact;
            return;
        }
        const double size = std::max({std::abs(model), std::abs(ref), std::abs(scale)});
        const double diff = std::abs(model - ref);
        const double relDiff = size > 0 ? diff / size : diff;
        if (relDiff > f.worst) {
            f.worst = relDiff;
            f.worstWhere = where;
        }
        if (!(diff <= abs + rel * size)) {
            ++FFailures;
            if (f.reported++ < 5)
                ADD_FAILURE() << routine << " " << field << " at " << where << ": model " << model
                              << " reference " << ref << " (relative " << relDiff << ")";
        }
    }
    void Exact(const std::string& routine, const std::string& field, double model, double ref,
               const std::string& where) {
        Near(routine, field, model, ref, where, 0, 0, 0);
    }
    void Branch(const std::string& name, bool taken = true) {
        if (taken) ++FBranches[name];
    }
    int Branches(const std::string& name) const {
        const auto it = FBranches.find(name);
        return it == FBranches.end() ? 0 : it->second;
    }
    long Failures() const { return FFailures; }

    void Print(const char* title) const {
        std::printf("== %s\n-- branches (samples taking each)\n", title);
        for (const auto& [name, n] : FBranches) std::printf("  %-48s %8d\n", name.c_str(), n);
        std::printf("-- fields (compared, bit for bit, largest relative difference)\n");
        for (const auto& [name, f] : FFields)
            std::printf("  %-48s %8ld %8ld  %.3g %s\n", name.c_str(), f.compared, f.exact, f.worst,
                        f.worst > 0 ? f.worstWhere.c_str() : "");
    }

private:
    std::map<std::string, FieldStat> FFields;
    std::map<std::string, int> FBranches;
    long FFailures = 0;
};

}  // namespace trace

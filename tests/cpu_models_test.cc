// Runs the real x86 binary under qemu-user on processor models on both
// sides of every condition the product choice tests: no XSAVE and no AVX,
// AVX without AVX2, AVX2 with XSAVE hidden, and full AVX2. The program must
// give the same answers on each, and never die of an instruction that the
// model does not have.
// REQUIRES: TOVIK_BINARY names an x86 binary, TOVIK_QEMU the qemu-user
// program for it.

#include <ctype.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "testing/child.h"
#include "testing/scratch.h"

namespace {

using tovik_testing::finish;
using tovik_testing::read_file;
using tovik_testing::RunResult;
using tovik_testing::Scratch;

#if defined(__x86_64__)
// QEMU's default model has neither XSAVE nor AVX; Nehalem neither, with
// every SSE up to 4.2.
constexpr const char* kModels[] = {"qemu64", "Nehalem", "SandyBridge",
                                   "Haswell,-xsave", "Haswell"};
#else
// The oldest i686 model that qemu has, with no SSE2 at all.
constexpr const char* kModels[] = {"pentium3", "Nehalem", "SandyBridge",
                                   "Haswell,-xsave", "Haswell"};
#endif

// The model's name, without the features that follow it.
std::string model_name(const std::string& model) {
  return model.substr(0, model.find(','));
}

// Whether this qemu knows the model, from the list that `-cpu help` prints.
bool qemu_has_model(const std::string& name) {
  const std::string command = "'" TOVIK_QEMU "' -cpu help";
  FILE* list = popen(command.c_str(), "r");
  if (list == nullptr) return false;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, list)) > 0)
    text.append(buffer, n);
  pclose(list);
  return text.find(" " + name + " ") != std::string::npos ||
         text.find(" " + name + "\n") != std::string::npos;
}

// Runs the binary on `input` under qemu's model `model`.
RunResult run_on_model(const char* model, const std::string& input) {
  Scratch scratch;
  scratch.write("tovik.in", input);
  return finish(scratch, tovik_testing::start_child(scratch, [model] {
                  // qemu warns on standard error about features it cannot
                  // emulate.
                  if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
                  execl(TOVIK_QEMU, TOVIK_QEMU, "-cpu", model, TOVIK_BINARY,
                        nullptr);
                }));
}

class CpuModel : public testing::TestWithParam<const char*> {};

TEST_P(CpuModel, GivesTheAnswers) {
  const char* model = GetParam();
  if (!qemu_has_model(model_name(model))) {
    GTEST_SKIP() << TOVIK_QEMU " has no processor model " << model_name(model);
  }
  // Between them the examples reach each of the five products, in both
  // the narrow tails and the wide groups of lanes: the dice's 4 picks the
  // product by the edges, the square of the item counts and the top
  // coefficient; the 8 picks of every_product also the full product and
  // a square of squares, up to the sum 240; and the largest input of the
  // limits the squares at their largest. Each answer is in the file
  // beside its input, which a change of the limits writes anew for the
  // largest.
  for (const char* example : {"dice", "every_product", "largest"}) {
    SCOPED_TRACE(example);
    const std::string path = std::string(TOVIK_EXAMPLES "/") + example;
    std::string answer = read_file(path + ".expected");
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    const RunResult result = run_on_model(model, read_file(path + ".in"));
    EXPECT_EQ(result.status, 0) << result.report;
    EXPECT_EQ(result.report, "");
    EXPECT_EQ(result.out, answer + "\r\n");
  }
}

// Test names may hold only letters, digits and underscores.
std::string test_name(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Qemu, CpuModel, testing::ValuesIn(kModels), test_name);

}  // namespace

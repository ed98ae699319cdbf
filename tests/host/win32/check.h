/*
 * Supplies the macros the test files use. TEST_CASE turns a body into a static function plus a
 * static Registrar, whose constructor hands the body to registerCase before main runs. Inside a
 * body, a failing CHECK or CHECK_EQ calls recordFailure and carries on, while a failing REQUIRE
 * also throws CaseFailed to leave the body.
 */
#pragma once

// A minimal test harness that cross-compiles without dependencies: cases register themselves,
// CHECK records a failure and goes on, REQUIRE ends the case.

#include <functional>
#include <sstream>
#include <string>

namespace velto::test {

// Carries no data, because the failure is recorded before the throw. Use REQUIRE on the case's own
// thread: an exception that leaves a std::thread function ends the process.
struct CaseFailed {};

void registerCase(const char* name, std::function<void()> body);
void recordFailure(const char* file, int line, const std::string& what);
// Says, in the output, what a case cannot check under Wine and why.
void note(const std::string& text);
int runCases(const char* filter);

struct Registrar {
    Registrar(const char* name, std::function<void()> body) { registerCase(name, std::move(body)); }
};

template <class A, class B>
std::string describeInequality(const char* a, const char* b, const A& va, const B& vb) {
    std::ostringstream out;
    out << a << " == " << b << " (" << va << " vs " << vb << ")";
    return out.str();
}

}  // namespace velto::test

#define VELTO_CAT2(a, b) a##b
#define VELTO_CAT(a, b) VELTO_CAT2(a, b)
#define TEST_CASE(name)                                                       \
    static void VELTO_CAT(testBody, __LINE__)();                              \
    static const ::velto::test::Registrar VELTO_CAT(testRegistrar, __LINE__)( \
        name, &VELTO_CAT(testBody, __LINE__));                                \
    static void VELTO_CAT(testBody, __LINE__)()

// Variadic, so commas inside braces survive. It yields a bool, so a caller can add a note on
// failure.
#define CHECK(...) \
    ((__VA_ARGS__) ? true : (::velto::test::recordFailure(__FILE__, __LINE__, #__VA_ARGS__), false))
#define REQUIRE(...)                                                \
    do {                                                            \
        if (!CHECK(__VA_ARGS__)) throw ::velto::test::CaseFailed{}; \
    } while (0)
// The references evaluate each operand once. Both types must be printable with <<.
#define CHECK_EQ(a, b)                                                                            \
    do {                                                                                          \
        const auto& checkA_ = (a);                                                                \
        const auto& checkB_ = (b);                                                                \
        if (!(checkA_ == checkB_))                                                                \
            ::velto::test::recordFailure(                                                         \
                __FILE__, __LINE__, ::velto::test::describeInequality(#a, #b, checkA_, checkB_)); \
    } while (0)

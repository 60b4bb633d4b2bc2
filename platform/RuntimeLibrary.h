#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

// A shared library that only some features need, opened when the feature is first used (dlopen
// of its soname, RTLD_NOW | RTLD_LOCAL) so that a launch pays for none of it, and the functions
// the feature calls resolved by name into its own table of pointers, once. The library stays
// loaded for the rest of the program's life.
//
// Each user keeps one function-local static table and one library (C++ makes their first
// initialisation thread-safe), the pointer types taken from the library's own header so that the
// calls stay checked:
//
//     struct HyphenApi
//     {
//         decltype(&hnj_hyphen_load) load = nullptr;
//         decltype(&hnj_hyphen_free) free = nullptr;
//     };
//     const HyphenApi *hyphenApi()
//     {
//         static HyphenApi api;
//         static const RuntimeLibrary library("libhyphen.so.0", {RuntimeLibrary::symbol("hnj_hyphen_load", api.load),
//                                                                RuntimeLibrary::symbol("hnj_hyphen_free", api.free)});
//         return library.isAvailable() ? &api : nullptr;
//     }
//
// A library that is missing, or lacks one of the functions, is not available: every pointer of
// the table stays null, error() says why, and the feature reports it as any other failure.
class RuntimeLibrary
{
public:
    // One function to resolve: its name and the table's pointer its address goes into.
    struct Symbol
    {
        const char *name;
        void *slot;
        void (*store)(void *slot, void *address);
    };
    template<typename F>
    static Symbol symbol(const char *name, F *&slot)
    {
        return {name, &slot, [](void *s, void *address) { *static_cast<F **>(s) = reinterpret_cast<F *>(address); }};
    }

    // Opens `soname` (a string that lives as long as the program) and resolves every symbol, all
    // or none.
    RuntimeLibrary(const char *soname, std::initializer_list<Symbol> symbols);
    RuntimeLibrary(const RuntimeLibrary &) = delete;
    RuntimeLibrary &operator=(const RuntimeLibrary &) = delete;

    // Whether the library and every function asked for were found (and no test holds the
    // library unavailable).
    bool isAvailable() const;
    // Why the library is not available ("libhyphen.so.0 cannot be loaded: ..."), empty when it is.
    QString error() const;
    const char *soname() const { return m_soname; }

    // For tests: while one lives, every library opened under `soname` answers not available, as if
    // it were not installed (features that hold something the library made keep it).
    class ScopedUnavailable
    {
    public:
        explicit ScopedUnavailable(const char *soname);
        ~ScopedUnavailable();
        ScopedUnavailable(const ScopedUnavailable &) = delete;
        ScopedUnavailable &operator=(const ScopedUnavailable &) = delete;

    private:
        QByteArray m_soname;
    };

private:
    const char *m_soname;
    bool m_loaded = false;
    QString m_error;
};

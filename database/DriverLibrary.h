#pragma once

class QVariant;

// The client library behind a Qt SQL driver, as the driver plugin loaded
// it: what the driver does not tell is asked of the library itself, by the
// name of its function. Nothing is loaded here; where the library is not
// in the process, every lookup finds nothing.
class DriverLibrary
{
public:
    // The library the plugin brought in (not a copy of our own), by its
    // file name on Unix and its module name on Windows (null: none there).
    DriverLibrary(const char *unixName, const wchar_t *windowsName);

    // The library's function of that name, or null.
    template<typename F>
    void resolve(F &function, const char *name) const
    {
        function = reinterpret_cast<F>(symbol(name));
    }

    // The connection (or statement) pointer a driver's handle() holds when
    // it is of the given type ("sqlite3*", "MYSQL*"); null otherwise.
    static void *handle(const QVariant &handle, const char *type);

private:
    void *symbol(const char *name) const;

    void *m_library = nullptr;
};

/*
 * Looks up functions in a client library already in the process, leaving the handle or function
 * pointer null when there is none.
 */
#include "DriverLibrary.h"

#include <QVariant>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

DriverLibrary::DriverLibrary(const char *unixName, const wchar_t *windowsName)
{
#if defined(Q_OS_UNIX)
    // RTLD_NOLOAD yields a handle only if the library is already loaded.
    Q_UNUSED(windowsName)
    m_library = dlopen(unixName, RTLD_LAZY | RTLD_NOLOAD);
#elif defined(Q_OS_WIN)
    Q_UNUSED(unixName)
    m_library = windowsName ? reinterpret_cast<void *>(GetModuleHandleW(windowsName)) : nullptr;
#else
    Q_UNUSED(unixName)
    Q_UNUSED(windowsName)
#endif
}

void *DriverLibrary::symbol(const char *name) const
{
    if (!m_library)
        return nullptr;
#if defined(Q_OS_UNIX)
    return dlsym(m_library, name);
#elif defined(Q_OS_WIN)
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(m_library), name));
#else
    Q_UNUSED(name)
    return nullptr;
#endif
}

// The type name must match exactly, because the variant's storage is then read as a pointer;
// constData() gives the address of that stored pointer.
void *DriverLibrary::handle(const QVariant &handle, const char *type)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), type) != 0)
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

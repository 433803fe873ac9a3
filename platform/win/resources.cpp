// The program's resource table: templates registered by ResourceRegistration objects, found
// by type and number as the platform's resource functions find them in a module.
#include "platform/win/resource_table.h"

#include <cwchar>
#include <map>
#include <utility>

// Keeps the program's templates and strings in two maps and answers the Win32 resource calls from
// them. The ResourceRegistration constructors store addresses, not copies, so the registered
// templates and texts must outlive every lookup. Loading takes two steps: FindResourceW hands out
// the address of a map entry as the HRSRC, and LoadResource turns it into the template pointer
// that the entry's kind selects. Strings skip those steps and are read by number through
// LoadStringW.
struct HINSTANCE__ {
    int unused;
};

namespace win {
namespace {

HINSTANCE__ programModule{};

// A static inside the function is made on first use, so a global registration object finds the map
// ready whatever the order of initialisation between source files. Entries of a std::map do not
// move when others are added, which keeps an HRSRC usable.
std::map<std::pair<ULONG_PTR, int>, Resource>& Table() {
    static std::map<std::pair<ULONG_PTR, int>, Resource> table;
    return table;
}

std::map<UINT, LPCWSTR>& Strings() {
    static std::map<UINT, LPCWSTR> strings;
    return strings;
}

// The key is the pointer's numeric value, not the text behind it, so it suits number types such as
// RT_DIALOG. FindResource turns real string pointers away for that reason.
ULONG_PTR TypeKey(LPCWSTR type) {
    return reinterpret_cast<ULONG_PTR>(type);
}

// A second registration of the same type and number replaces the first.
void Register(LPCWSTR type, int id, Resource resource) {
    Table()[{TypeKey(type), id}] = resource;
}

} // namespace

const Resource* FindResource(LPCWSTR type, int id) {
    if (!IS_INTRESOURCE(type))
        return nullptr;
    const auto found = Table().find({TypeKey(type), id});
    return found == Table().end() ? nullptr : &found->second;
}

const DialogTemplate* FindDialogTemplate(int id) {
    const Resource* resource = FindResource(RT_DIALOG, id);
    // The kind is checked before the union is read, because Register receives the type and the
    // template separately and does not compare them.
    return resource && resource->kind == Resource::Kind::Dialog ? resource->dialog : nullptr;
}

const MenuTemplate* FindMenuTemplate(int id) {
    const Resource* resource = FindResource(RT_MENU, id);
    return resource && resource->kind == Resource::Kind::Menu ? resource->menu : nullptr;
}

const MenuBarTemplate* FindMenuBarTemplate(int id) {
    const Resource* resource = FindResource(RT_MENUBAR, id);
    return resource && resource->kind == Resource::Kind::MenuBar ? resource->menuBar : nullptr;
}

const IconTemplate* FindIconTemplate(int id) {
    const Resource* resource = FindResource(RT_GROUP_ICON, id);
    return resource && resource->kind == Resource::Kind::Icon ? resource->icon : nullptr;
}

LPCWSTR FindString(UINT id) {
    const auto found = Strings().find(id);
    return found == Strings().end() ? nullptr : found->second;
}

} // namespace win

ResourceRegistration::ResourceRegistration(LPCWSTR type, int id, const DialogTemplate& dialog) {
    win::Resource resource{};
    resource.kind = win::Resource::Kind::Dialog;
    resource.dialog = &dialog;
    win::Register(type, id, resource);
}

ResourceRegistration::ResourceRegistration(LPCWSTR type, int id, const MenuTemplate& menu) {
    win::Resource resource{};
    resource.kind = win::Resource::Kind::Menu;
    resource.menu = &menu;
    win::Register(type, id, resource);
}

ResourceRegistration::ResourceRegistration(LPCWSTR type, int id, const MenuBarTemplate& menuBar) {
    win::Resource resource{};
    resource.kind = win::Resource::Kind::MenuBar;
    resource.menuBar = &menuBar;
    win::Register(type, id, resource);
}

ResourceRegistration::ResourceRegistration(LPCWSTR type, int id, const IconTemplate& icon) {
    win::Resource resource{};
    resource.kind = win::Resource::Kind::Icon;
    resource.icon = &icon;
    win::Register(type, id, resource);
}

ResourceRegistration::ResourceRegistration(std::span<const StringResource> strings) {
    for (const StringResource& entry : strings)
        win::Strings()[entry.id] = entry.text;
}

// The handle is only a token for the one module; the resource functions here ignore it.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    return moduleName ? nullptr : &win::programModule;
}

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const win::Resource* resource =
        win::FindResource(type, static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return reinterpret_cast<HRSRC>(const_cast<win::Resource*>(resource));
}

HGLOBAL LoadResource(HMODULE, HRSRC found) {
    if (!found)
        return nullptr;
    const win::Resource* resource = reinterpret_cast<const win::Resource*>(found);
    switch (resource->kind) {
    case win::Resource::Kind::Dialog:
        return const_cast<DialogTemplate*>(resource->dialog);
    case win::Resource::Kind::Menu:
        return const_cast<MenuTemplate*>(resource->menu);
    case win::Resource::Kind::MenuBar:
        return const_cast<MenuBarTemplate*>(resource->menuBar);
    case win::Resource::Kind::Icon:
        return const_cast<IconTemplate*>(resource->icon);
    }
    return nullptr;
}

LPVOID LockResource(HGLOBAL resource) {
    return resource;
}

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size) {
    LPCWSTR text = win::FindString(id);
    if (!text || !buffer || size <= 0)
        return 0;
    const int length = static_cast<int>(std::wcslen(text));
    // size includes the closing null: a text of 5 characters with size 4 gives 3 characters, the
    // null at index 3 and a result of 3. The early return above leaves the buffer untouched.
    const int copied = length < size - 1 ? length : size - 1;
    std::wmemcpy(buffer, text, copied);
    buffer[copied] = 0;
    return copied;
}

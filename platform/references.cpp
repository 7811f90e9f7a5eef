// The load-time check of what content left unwired, driven by each component's references declaration.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/log.hpp"
#include "platform/scene.hpp"

namespace tessaro {

namespace {

// The component's class as written in the code, without the namespace.
std::string className(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer releases it with std::free.
    // If demangling fails, the raw mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    // Keeps only what follows the last scope mark: "tessaro::Camera" becomes "Camera".
    if (size_t colon = name.rfind("::"); colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}

// A visitor made for one component: the component's references call hands its fields to visit,
// which counts and logs the required ones that are null.
class UnwiredReferences : public References {
  public:
    UnwiredReferences(Log& log, const Component& c) : log_(log), component_(c) {}
    int count = 0;

  private:
    void* visit(void* target, const Field& field) override {
        // The target goes back unchanged on both paths, so the check never alters the wiring it
        // looks at.
        if (target || field.need == Need::Optional)
            return target;
        ++count;
        LogLine line;
        line << "Unwired reference: object \"" << component_.gameObject().name() << "\", component "
             << className(component_) << ", field " << field.name;
        // A negative index marks a field that is not a list element; element 2 of a field "icons"
        // is logged as icons[2].
        if (field.index >= 0)
            line << "[" << field.index << "]";
        log_.warning(line);
        return target;
    }
    Log& log_;
    const Component& component_;
};

} // namespace

int Scene::reportUnwiredReferences(Log& log) {
    int total = 0;
    for (Component* c : componentList_) {
        UnwiredReferences check(log, *c);
        c->references(check);
        total += check.count;
    }
    return total;
}

} // namespace tessaro

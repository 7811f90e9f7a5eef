// What the scene derives from each component's references declaration beside the copy of a template:
// the load-time check of what content left unwired, and the references cleared when their target goes.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/util/log.hpp"

namespace tessaro {

namespace {

// The component's class as written in the code, without the namespace.
std::string className(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    if (size_t colon = name.rfind("::"); colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}

// The field's place, as both reports name it: object "Cube", component Deplacemennt, field Score[2].
void nameField(LogLine& line, const Component& c, const References::Field& field) {
    line << "object \"" << c.gameObject().name() << "\", component " << className(c) << ", field "
         << field.name;
    if (field.index >= 0)
        line << "[" << field.index << "]";
}

class UnwiredReferences : public References {
  public:
    UnwiredReferences(Log& log, const Component& c) : log_(log), component_(c) {}
    int count = 0;

  private:
    void* visit(void* target, const Field& field) override {
        if (target || field.need == Need::Optional)
            return target;
        ++count;
        LogLine line;
        line << "Unwired reference: ";
        nameField(line, component_, field);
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

// Every declared reference of the components that stay, into an object torn down by this removal, its
// transform or one of its components, becomes null. It runs once the teardown steps are over (one may
// still have wired something into what goes) and before any memory goes, so each target can still say
// whether it goes. Only the components whose class declares references are walked: a few hundred. A
// required reference cleared leaves its component without what it needs, as an unwired one: it is
// reported the same way.
void Scene::clearReferencesIntoRemoved() {
    // A local class: it reads the scene's private flags as this member function may.
    class IntoRemoved final : public References {
      public:
        explicit IntoRemoved(Log& log) : log_(log) {}
        const Component* holder = nullptr;

      private:
        void* visit(void* target, const Field& field) override {
            if (!target || !goes(target, field.kind))
                return target;
            if (field.need == Need::Required) {
                LogLine line;
                line << "Reference into a removed object cleared: ";
                nameField(line, *holder, field);
                log_.warning(line);
            }
            return nullptr;
        }
        static bool goes(void* target, Kind kind) {
            switch (kind) {
            case Kind::Object:
                return static_cast<GameObject*>(target)->gone_;
            case Kind::Transform:
                return static_cast<Transform*>(target)->owner_.gone_;
            case Kind::Component:
                return static_cast<Component*>(target)->removed_;
            case Kind::Material:
                break; // the scene's materials last as long as the scene
            }
            return false;
        }
        Log& log_;
    } clear(runtime_.log());
    for (Component* c : referrers_)
        if (!c->removed_) {
            clear.holder = c;
            c->references(clear);
        }
}

} // namespace tessaro

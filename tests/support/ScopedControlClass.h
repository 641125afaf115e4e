#pragma once

#include <string>

#include "ControlFactory.h"

// Stands a test control in for a library class in the factories while a
// test runs, and puts back what was registered before, under the
// constructor form it was registered with.
template <class Control, Pelk::ConstructorForm Form>
class ScopedControlClass {
public:
    explicit ScopedControlClass(const wchar_t* name)
        : m_name(name), m_previous(Pelk::ControlFactory::Lookup(name, m_previousForm)) {
        Pelk::ControlFactory::Register(name, Form, &Pelk::MakeControl<Control, Form>);
    }
    ~ScopedControlClass() { Pelk::ControlFactory::Register(m_name.c_str(), m_previousForm, m_previous); }
    ScopedControlClass(const ScopedControlClass&) = delete;
    ScopedControlClass& operator=(const ScopedControlClass&) = delete;

private:
    std::wstring m_name;
    Pelk::ConstructorForm m_previousForm = Form;
    Pelk::ControlMaker m_previous;
};

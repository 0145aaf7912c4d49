#pragma once
// What the plug-in's entry registered, as text: the `register` job's output and the golden dump
// the registration tests compare with.

#include "testhosts/aftereffects/AeHost.h"

#include <string>

namespace tvx::aehost {

std::string DescribeRegistration(const RegistrationRecord& registration);

// The name of a slot of the callback table, by position.
std::string CallbackSlotName(int slot);

} // namespace tvx::aehost

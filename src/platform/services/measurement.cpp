/*
 * Gives each dependency status its enumerator's name as text; a value outside the enumeration
 * falls through the switch and comes back as "Unknown".
 */
#include "platform/services/measurement.h"

namespace parklot {

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::Missing: return "Missing";
    case DependencyStatus::Disabled: return "Disabled";
    case DependencyStatus::UpdateRequired: return "UpdateRequired";
    case DependencyStatus::Other: return "Other";
  }
  return "Unknown";
}

}  // namespace parklot

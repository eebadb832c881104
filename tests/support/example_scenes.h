// The demo's two example scenes as a caller passes them to source_list_add,
// written out apart from the demo's own scene code.
#ifndef TESTS_EXAMPLE_SCENES_H
#define TESTS_EXAMPLE_SCENES_H

#include "reference_law.h"

#include <vector>

std::vector<SourceArgs> first_example_sources();
// The first example and a subtracting white source at the centre.
std::vector<SourceArgs> second_example_sources();

#endif

// Allocation failure on demand. The test programs are linked with
// -Wl,--wrap=malloc, so every malloc in the project's own code (and in the
// test objects) goes through this switch; the library's own code does not.
#ifndef TESTS_FAILING_MALLOC_H
#define TESTS_FAILING_MALLOC_H

// Lets the next `successes` allocations through and fails every one after,
// until allow_allocations() is called.
void fail_allocations_after(int successes);
// Fails only the n-th allocation from now (1 for the next one).
void fail_nth_allocation(int n);
void allow_allocations();

#endif

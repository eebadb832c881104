// gradient_demo: shows two colour gradients computed by the gradient engine.
// Space leads from the first example to the second; Escape or the close button quits.
#include "demo.h"

#include <allegro.h>

int main() {
    return run_demo();
}
END_OF_MAIN()

// The toolkit's view of the program around it (ui/binding.h).
#include "ui/binding.h"

UIBinding uiBinding;

// The online login kept with the scores.
#include "scores/login.h"

LoginState Login;

// The title loop: the striped background and the title words, answering the
// framework keys each frame, until Escape leaves it.
#pragma once

void TitleScreen();

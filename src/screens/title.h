// The title menu ("ゲーム", "操作説明") and the controls screen.
#pragma once

void title_input();
void title_draw();
// The controls screen's input step: Esc, read live, returns to the title menu.
void controls_input();
void controls_draw();

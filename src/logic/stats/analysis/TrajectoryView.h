#pragma once

// How a map shows its shots: a path from start to end, or a dot where the ball
// ended. Every map opens on dots.
enum class TrajectoryView { arrows, dots };

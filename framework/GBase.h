#pragma once

// The empty root of the framework's and the game's classes: no data and no
// virtual operations.
class GBase {};

#pragma once
// Placeholder so the core library is never empty.

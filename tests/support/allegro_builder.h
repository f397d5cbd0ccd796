#pragma once

namespace zendrow::test {} // namespace zendrow::test

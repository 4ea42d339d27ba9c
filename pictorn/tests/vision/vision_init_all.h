#ifndef VISION_INIT_ALL_H
#define VISION_INIT_ALL_H

#include <gtest/gtest.h>

#include "vision_libraries.h"

namespace vision_test
{
	/** a test whose libraries are all initialised */
	class InitAllTest : public testing::Test
	{
	protected:
		void SetUp() override { initAll(); }
	};
}

#endif

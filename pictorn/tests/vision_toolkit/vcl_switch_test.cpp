// The binary switch over a classifier score or another switch.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "detect_fakes.h"
#include "eim_ByteImage.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "tracking_fakes.h"
#include "vcl_Classifiers.h"
#include "vcl_Init.h"

namespace
{
	/** a binary classifier with a fixed score */
	ebs_Object* fixedScore( float scoreA )
	{
		efg_BinClassifier* cL = new efg_BinClassifier();
		cL->scoreE = scoreA;
		return cL;
	}

	vcl_BinSwitch over( ebs_Object* processorA, float decisionA )
	{
		vcl_BinSwitch sL;
		sL.processorE.hold( ebs_ObjectPtr( ert_handOver( processorA ) ) );
		sL.decisionE = decisionA;
		return sL;
	}

	std::string errorOf( const vcl_BinSwitch& sA, bool imageFormA )
	{
		const eim_ByteImage imageL( 4, 4, false );
		const egp_SpatialGraph graphL;
		try
		{
			if( imageFormA ) sA.process( imageL, graphL );
			else sA.process( graphL );
		}
		catch( const ert_Error& errorA )
		{
			return errorA.message();
		}
		return "";
	}
}

TEST( BinarySwitch, AnswersByScoreOrChoice )
{
	vcl_init();
	eit_init();
	efg_init();
	const eim_ByteImage imageL( 4, 4, false );
	const egp_SpatialGraph graphL;
	struct Case
	{
		ebs_Object* processor;
		float decision;
		int32 image, graph; // graph -1: the graph form fails
	};
	const float nanL = std::numeric_limits< float >::quiet_NaN();
	const Case casesL[] =
	{
		{ fixedScore( 0.3f ), 0.3f, 1, -1 },
		{ fixedScore( 0.2999f ), 0.3f, 0, -1 },
		{ fixedScore( nanL ), 0.3f, 0, -1 },
		{ new eit_FixedSwitch( 1 ), 0.6f, 1, 1 },
		{ new eit_FixedSwitch( 0 ), 0.6f, 0, 0 },
		{ new eit_FixedSwitch( 2 ), 1.7f, 1, 1 },
	};
	for( const Case& cL : casesL )
	{
		const vcl_BinSwitch sL = over( cL.processor, cL.decision );
		EXPECT_EQ( sL.process( imageL, graphL ), cL.image ) << cL.decision;
		if( cL.graph >= 0 )
		{
			EXPECT_EQ( sL.process( graphL ), cL.graph ) << cL.decision;
		}
		else
		{
			EXPECT_EQ( errorOf( sL, false ), "ert_Error int32 vcl_BinSwitch::process( const egp_SpatialGraph& graphA ) const:\nunhandled processor 'efg_BinClassifier'" );
		}
	}
	EXPECT_EQ( errorOf( vcl_BinSwitch(), true ), "ert_Error int32 vcl_BinSwitch::process( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const:\nprocessor is missing" );
	EXPECT_EQ( errorOf( over( new eim_ByteImage(), 0.5f ), true ),
	           "ert_Error int32 vcl_BinSwitch::process( const eim_Image& imageA, const egp_SpatialGraph& graphA ) const:\nunhandled processor 'eim_ByteImage'" );
}

TEST( BinarySwitch, StreamFormsKeepProcessorAndDecision )
{
	vcl_init();
	vcl_BinSwitch inner;
	inner.decisionE = 0.25f;
	vcl_BinSwitch outer;
	outer.processorE = inner;
	outer.decisionE = 0.75f;
	for( esm_IOType typeL : { esm_IO_ASCII, esm_IO_BINARY } )
	{
		esm_OutMemStream outL( typeL );
		outer.write( outL );
		esm_InMemStream inL( outL.data(), outL.tellp(), typeL );
		vcl_BinSwitch backL;
		backL.read( inL );
		EXPECT_EQ( backL.decisionE, 0.75f );
		ASSERT_FALSE( backL.processorE.isEmpty() );
		EXPECT_EQ( static_cast< const vcl_BinSwitch* >( backL.processorE.ptr() )->decisionE, 0.25f );
	}
}

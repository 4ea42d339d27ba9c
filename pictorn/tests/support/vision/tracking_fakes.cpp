#include "tracking_fakes.h"

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcl_Init.h"
#include "vtr_Init.h"

ebs_ClassId efg_classIdArrG[ 6 ] =
{
	ebs_ClassId( 0x19000, "efg_NoClass", "efg_NoClass" ),
	ebs_ClassId( 0x19001, "removed", "efg_NoClass" ),
	ebs_ClassId( 0x19002, "efg_Flow", "vtr_Flow" ),
	ebs_ClassId( 0x19003, "efg_Revisor", "vtr_Revisor" ),
	ebs_ClassId( 0x19004, "efg_BinClassifier", "vcl_BinClassifier" ),
	ebs_ClassId( 0x19005, "efg_MultiClassifier", "vcl_MultiClassifier" )
};

namespace
{
	const ebs_ClassCreator efg_creatorsG[] =
	{
		{ 0x19002, &ebs_newObject< efg_Flow > },
		{ 0x19003, &ebs_newObject< efg_Revisor > },
		{ 0x19004, &ebs_newObject< efg_BinClassifier > },
		{ 0x19005, &ebs_newObject< efg_MultiClassifier > },
		{ 0, nullptr }
	};

	ebs_Object* efg_create( uint32 classIdA )
	{
		return ebs_createFromTable( classIdA, "ebs_Object* efg_create( uint32 classIdA )", false, efg_classIdArrG, 6, efg_creatorsG );
	}

	void efg_move( egp_SpatialGraph& graphA, float dxA, float dyA )
	{
		for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
		{
			graphA.node( iL ).posE.x += dxA;
			graphA.node( iL ).posE.y += dyA;
		}
	}

	template< class T > const T& efg_checked( const ebs_Object& objectA, const ebs_ClassId& cidA )
	{
		if( !objectA.isKindOf( cidA ) ) ebs_throwCannotConvert( "etf operator=", objectA, cidA );
		return static_cast< const T& >( objectA );
	}
}

void efg_init()
{
	static bool doneL = false;
	if( doneL ) return;
	doneL = true;
	vtr_init();
	vcl_init();
	ebs_registerLib( 25, efg_classIdArrG, 6, &efg_create );
}

vde_DetInfo efg_det( float xA, float yA, float scaleA, float confA ) { return vde_DetInfo( ets_Float3DVec( xA, yA, scaleA ), confA ); }

egp_SpatialGraph efg_graph( float xA, float yA, float scaleA )
{
	egp_SpatialGraph gL;
	const float ptsL[ 3 ][ 2 ] = { { 0.0f, 0.0f }, { 24.0f, 0.0f }, { 12.0f, 24.0f } };
	for( int32 iL = 0; iL < 3; iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( gL.addNode() );
		nL.idE = iL;
		nL.posE = ets_Float3DVec( xA + ptsL[ iL ][ 0 ] * scaleA, yA + ptsL[ iL ][ 1 ] * scaleA, 0.0f );
	}
	return gL;
}

// ---------------------------------------------------------------- efg_Flow

ebs_Object& efg_Flow::operator=( const ebs_Object& objectA )
{
	const efg_Flow& fL = efg_checked< efg_Flow >( objectA, classId() );
	dxE = fL.dxE;
	dyE = fL.dyE;
	confsE = fL.confsE;
	return *this;
}

void efg_Flow::init( const eim_Image&, const egp_SpatialGraph& inGraphA ) const
{
	graphE = inGraphA;
	initsE++;
}

float efg_Flow::process( const eim_Image&, egp_SpatialGraph& outGraphA ) const
{
	efg_move( graphE, dxE, dyE );
	outGraphA = graphE;
	const float cL = confsE.empty() ? 0.0f : confsE[ size_t( std::min( stepsE, int32( confsE.size() ) - 1 ) ) ];
	stepsE++;
	return cL;
}

// ---------------------------------------------------------------- efg_Revisor

ebs_Object& efg_Revisor::operator=( const ebs_Object& objectA )
{
	const efg_Revisor& rL = efg_checked< efg_Revisor >( objectA, classId() );
	confE = rL.confE;
	dxE = rL.dxE;
	dyE = rL.dyE;
	return *this;
}

float efg_Revisor::process( const eim_Image&, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	callsE++;
	outGraphA = inGraphA;
	efg_move( outGraphA, dxE, dyE );
	return confE;
}

// ---------------------------------------------------------------- efg_BinClassifier, efg_MultiClassifier

ebs_Object& efg_BinClassifier::operator=( const ebs_Object& objectA )
{
	const efg_BinClassifier& cL = efg_checked< efg_BinClassifier >( objectA, classId() );
	tagE = cL.tagE;
	scoreE = cL.scoreE;
	return *this;
}

esm_OutStream& efg_BinClassifier::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	outA.write( scoreE );
	return outA;
}

esm_InStream& efg_BinClassifier::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	inA.read( scoreE );
	return inA;
}

float efg_BinClassifier::process( eim_Image& imageA, const egp_SpatialGraph& ) const
{
	imageClassE = imageA.classId().nameE;
	return scoreE;
}

ebs_Object& efg_MultiClassifier::operator=( const ebs_Object& objectA )
{
	const efg_MultiClassifier& cL = efg_checked< efg_MultiClassifier >( objectA, classId() );
	tagsE = cL.tagsE;
	scoresE = cL.scoresE;
	chosenE = cL.chosenE;
	valueSetE = cL.valueSetE;
	valueE = cL.valueE;
	confE = cL.confE;
	return *this;
}

float efg_MultiClassifier::process( eim_Image&, const egp_SpatialGraph&, ebs_FloatArr& valuesA, int32* classIndexA, float* valueA ) const
{
	valuesA.size( int32( scoresE.size() ) );
	for( size_t iL = 0; iL < scoresE.size(); iL++ ) valuesA[ int32( iL ) ] = scoresE[ iL ];
	if( chosenE != -1 && classIndexA != nullptr ) *classIndexA = chosenE;
	if( valueSetE && valueA != nullptr ) *valueA = valueE;
	return confE;
}

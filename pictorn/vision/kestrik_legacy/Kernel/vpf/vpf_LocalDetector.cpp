/*
 * Finds the landmark nodes of a face and fits a reference graph to them. process() warps the image
 * into a work image, has the scanner build its tables there, searches a small region per node with
 * that node's own feature, and passes positions and confidences to vde_followNodes() and an
 * optional shape map. The features must first be flattened to one per node, which init() does on
 * demand while initializedE is false. Detectors come from a stream or from a collection merged
 * node by node. Const methods write the shared mutable scanner, work image and confidences, so
 * calls on one detector must not overlap.
 */
#include "vpf_LocalDetector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "ebs_Init.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"
#include "vde_NodeSearch.h"
#include "vde_Pose.h"
#include "vpf_EigenShapeMap.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"

namespace
{
	const char* const processSigG =
	    "float vpf_LocalDetector::process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";

	// The count goes first because readLabels() sizes its vector from it before reading the
	// strings.
	void writeLabels( esm_OutStream& outA, const std::vector< ebs_String >& labelsA )
	{
		outA.write( int32( labelsA.size() ) );
		for( const ebs_String& sL : labelsA ) sL.write( outA );
	}

	void readLabels( esm_InStream& inA, std::vector< ebs_String >& labelsA, const char* sigA )
	{
		const int32 nL = ebs_readCount( inA, 1, sigA );
		labelsA.assign( size_t( nL ), ebs_String() );
		for( ebs_String& sL : labelsA ) sL.read( inA );
	}

	/** the per-node features of a feature collection: its entries, or, when every entry is a
	 *  collection, the entries of those one after another */
	void nodeFeatures( const ebs_ObjectCollection& cA, ebs_ObjectArr& outA )
	{
		outA.clear();
		// An empty collection counts as flat, and so does a mixed one: a single entry that is no
		// collection ends the test.
		bool nestedL = cA.size() > 0;
		for( int32 iL = 0; iL < cA.size() && nestedL; iL++ ) nestedL = vpf_isCollection( &cA.object( iL ) );
		if( !nestedL )
		{
			outA.assign( cA, 1 );
			return;
		}
		for( int32 iL = 0; iL < cA.size(); iL++ )
		{
			// The running order is the node number: inner collections of 3 and 2 features give
			// entries 0 to 4, and the first feature of the second collection belongs to node 3.
			const ebs_ObjectCollection& innerL = static_cast< const ebs_ObjectCollection& >( cA.object( iL ) );
			for( int32 jL = 0; jL < innerL.size(); jL++ ) outA.append().hold( innerL.objectPtr( jL ) );
		}
	}
}

// ---------------------------------------------------------------- vpf_LocalScanner

const ebs_ClassId& vpf_LocalScanner::classId() const { return vpf_classId( vpf_LocalScanner_ID ); }

// Takes over the window size alone; the tables, region and window position of this scanner stay as
// they are.
ebs_Object& vpf_LocalScanner::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_LocalScanner::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const vpf_LocalScanner& sL = static_cast< const vpf_LocalScanner& >( objectA );
	patchWidthE = sL.patchWidthE;
	patchHeightE = sL.patchHeightE;
	return *this;
}

esm_OutStream& vpf_LocalScanner::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::field( outA, "patch width =  ", patchWidthE );
	vcf_stream::field( outA, "patch height = ", patchHeightE );
	return outA;
}

esm_InStream& vpf_LocalScanner::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	return inA;
}

// Expects the image rows without gaps, widthE bytes apart. Both tables have one row and one column
// more than the image.
void vpf_LocalScanner::assign( const eim_ByteImage& imageA ) const
{
	widthE = imageA.width();
	heightE = imageA.height();
	const int32 wL = widthE + 1;
	// Row 0 and column 0 stay zero, so a window touching the top or left edge needs no special
	// case.
	sumE.assign( size_t( wL ) * size_t( heightE + 1 ), 0u );
	sqrE.assign( sumE.size(), 0u );
	const uint8* pL = imageA.data();
	for( int32 yL = 0; yL < heightE; yL++ )
	{
		// Sums of the current row up to xL. Adding the entry above gives the whole rectangle: for
		// rows 1 2 and 3 4 the last entry is 3 + 7 = 10 in the sum table and 5 + 25 = 30 in the
		// square table.
		uint32 sL = 0, qL = 0;
		for( int32 xL = 0; xL < widthE; xL++ )
		{
			const uint32 vL = pL[ size_t( yL ) * size_t( widthE ) + size_t( xL ) ];
			sL += vL;
			qL += vL * vL;
			const size_t iL = size_t( yL + 1 ) * size_t( wL ) + size_t( xL + 1 );
			sumE[ iL ] = sumE[ iL - size_t( wL ) ] + sL;
			sqrE[ iL ] = sqrE[ iL - size_t( wL ) ] + qL;
		}
	}
	// Has to come after widthE and heightE are set, since region() clamps against them.
	region( ets_IntRect( 0, 0, widthE, heightE ) );
}

// The maximum corner is exclusive. A rectangle that misses the image can leave x0E beyond x1E;
// activity() therefore tests each window against the image itself.
void vpf_LocalScanner::region( const ets_IntRect& rectA ) const
{
	x0E = std::max( rectA.vecMin.x, 0 );
	y0E = std::max( rectA.vecMin.y, 0 );
	x1E = std::min( rectA.vecMax.x, widthE );
	y1E = std::min( rectA.vecMax.y, heightE );
	xE = x0E;
	yE = y0E;
}

// Moves right, then down to the start of the next row, and returns false once the rows are used
// up. The limits are exclusive: with x0E = 0, x1E = 32, a patch width of 24 and step 1, xE runs
// from 0 to 7. The starting window is not tested here, so a do-while loop judges at least one
// window.
bool vpf_LocalScanner::next( int32 stepA ) const
{
	xE += stepA;
	if( xE >= x1E - patchWidthE )
	{
		yE += stepA;
		if( yE >= y1E - patchHeightE ) return false;
		xE = x0E;
	}
	return true;
}

float vpf_LocalScanner::activity( const vpf_Feature& featureA, float thresholdA ) const
{
	// a window reaching past the image has no sums
	if( xE < 0 || yE < 0 || xE + patchWidthE > widthE || yE + patchHeightE > heightE ) return -1.0f;
	const int32 wL = widthE + 1;
	// Index of the table entry at the window's top-left corner, which is also where the feature
	// expects its patch pointer.
	const size_t pL = size_t( yE ) * size_t( wL ) + size_t( xE );
	const size_t hL = size_t( patchHeightE ) * size_t( wL );
	// The table entries may wrap around at 2^32 in a large image. Unsigned subtraction cancels
	// this as long as the window's own sum fits in 32 bits; for the squares that holds up to 66051
	// pixels of value 255.
	const uint32 sL = sumE[ pL ] - sumE[ pL + size_t( patchWidthE ) ] - sumE[ pL + hL ] + sumE[ pL + hL + size_t( patchWidthE ) ];
	const uint32 qL = sqrE[ pL ] - sqrE[ pL + size_t( patchWidthE ) ] - sqrE[ pL + hL ] + sqrE[ pL + hL + size_t( patchWidthE ) ];
	const float nL = float( patchWidthE * patchHeightE );
	// This is the variance times the squared pixel count. Two pixels 1 and 3 give n = 2, sum 4,
	// square sum 10, so 2 * 10 - 4 * 4 = 4, and the inverse deviation below becomes 2 / sqrt( 4 )
	// = 1.
	const float dL = nL * float( qL ) - float( sL ) * float( sL );
	// With a threshold of 0 or more this also turns away a window with dL = 0, which would divide
	// by zero below. Written as a negation, it rejects NaN too.
	if( !( dL > thresholdA ) ) return -1.0f;
	return featureA.activity( sumE.data() + pL, wL, nL / std::sqrt( dL ) );
}

// ---------------------------------------------------------------- vpf_LocalDetector

const ebs_ClassId& vpf_LocalDetector::classId() const { return vpf_classId( vpf_LocalDetector_ID ); }

// Accepts another detector, which is copied, or a collection of detectors, which create() merges
// into this one.
ebs_Object& vpf_LocalDetector::operator=( const ebs_Object& objectA )
{
	if( objectA.isKindOf( classId() ) ) assign( static_cast< const vpf_LocalDetector& >( objectA ) );
	else if( vpf_isCollection( &objectA ) ) create( static_cast< const ebs_ObjectCollection& >( objectA ) );
	else ebs_throwCannotConvert( "ebs_Object& vpf_LocalDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

// Copies the settings and the model but not the working state: the flattened features are rebuilt
// by init() on next use, and the confidences of this object's last search stay.
void vpf_LocalDetector::assign( const vpf_LocalDetector& dA )
{
	if( &dA == this ) return;
	patchWidthE = dA.patchWidthE;
	patchHeightE = dA.patchHeightE;
	scanWidthE = dA.scanWidthE;
	scanHeightE = dA.scanHeightE;
	interpolatedWarpingE = dA.interpolatedWarpingE;
	warpScaleThresholdE = dA.warpScaleThresholdE;
	refGraphE = dA.refGraphE;
	nodesE = dA.nodesE;
	featureArrE = dA.featureArrE;
	outlierDistanceE = dA.outlierDistanceE;
	shapeMapE = dA.shapeMapE;
	nodeTagsE = dA.nodeTagsE;
	secondLabelsE = dA.secondLabelsE;
	thirdLabelsE = dA.thirdLabelsE;
	resetUndetectedPositionsE = dA.resetUndetectedPositionsE;
	keepInputNodesE = dA.keepInputNodesE;
	weightedPositionE = dA.weightedPositionE;
	compactFeaturesE = dA.compactFeaturesE;
	minContrastE = dA.minContrastE;
	refPoseE = dA.refPoseE;
	initializedE = false;
}

// The field order is the stream format and has to stay in step with read(). The text form puts the
// features before the nodes and keeps the labels beside each node; the binary form starts with the
// nodes and writes the labels as separate lists.
esm_OutStream& vpf_LocalDetector::write( esm_OutStream& outA ) const
{
	const bool tL = outA.isText();
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 103, true );
	vcf_stream::field( outA, "patch width =                ", patchWidthE );
	vcf_stream::field( outA, "patch height =               ", patchHeightE );
	vcf_stream::field( outA, "scan width =                 ", scanWidthE );
	vcf_stream::field( outA, "scan height =                ", scanHeightE );
	vcf_stream::field( outA, "interpolated warping =       ", interpolatedWarpingE );
	vcf_stream::field( outA, "warp scale threshold =       ", warpScaleThresholdE );
	vcf_stream::object( outA, "ref graph =                  ", refGraphE );
	if( tL )
	{
		vcf_stream::object( outA, "feature arr =                ", featureArrE );
		vcf_stream::field( outA, "outlier distance =           ", outlierDistanceE );
		vcf_stream::object( outA, "shape map =                  ", shapeMapE );
		outA.write( "nodes =                      " );
		outA.write( int32( nodesE.size() ) );
		outA.write( "\n" );
		for( int32 iL = 0; iL < nodesE.size(); iL++ )
		{
			// Text order per node is tag, second label, third label, then the position.
			for( const std::vector< ebs_String >* lL : { &nodeTagsE, &secondLabelsE, &thirdLabelsE } )
			{
				( *lL )[ size_t( iL ) ].write( outA );
				outA.write( " " );
			}
			nodesE[ iL ].write( outA );
			outA.write( "\n" );
		}
	}
	else
	{
		nodesE.write( outA );
		featureArrE.write( outA );
		outA.write( outlierDistanceE );
		shapeMapE.write( outA );
		// The binary order differs from the text one: second labels come before the tags. read()
		// depends on it.
		writeLabels( outA, secondLabelsE );
		writeLabels( outA, nodeTagsE );
		writeLabels( outA, thirdLabelsE );
	}
	vcf_stream::field( outA, "weighted position =          ", weightedPositionE );
	vcf_stream::field( outA, "reset undetected positions = ", resetUndetectedPositionsE );
	vcf_stream::field( outA, "keep input nodes =           ", keepInputNodesE );
	vcf_stream::field( outA, "compact features =           ", compactFeaturesE );
	vcf_stream::field( outA, "min contrast =               ", minContrastE );
	vcf_stream::object( outA, "ref pose =                   ", refPoseE );
	return outA;
}

esm_InStream& vpf_LocalDetector::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_LocalDetector::read( esm_InStream& inA )";
	const bool tL = inA.isText();
	if( tL )
	{
		// the oldest text form: a list of detectors merged into one, then the fields they do not hold
		char tokenL[ 64 ] = { 0 };
		// The token is only peeked at, so that the list can still read its own class name from the
		// stream.
		inA.peekToken( tokenL, int32( sizeof( tokenL ) ) - 1, " \t\r\n" );
		if( std::string( tokenL ) == "ebs_ObjectList" )
		{
			ebs_ObjectList listL;
			listL.read( inA );
			// Has to run before the fields below are read, because it overwrites every setting
			// with that of the first detector in the list.
			create( listL );
			vcf_stream::field( inA, "weighted position =", weightedPositionE );
			vcf_stream::field( inA, "reset undetected positions =", resetUndetectedPositionsE );
			vcf_stream::field( inA, "keep input nodes =", keepInputNodesE );
			vcf_stream::field( inA, "compact features =", compactFeaturesE );
			vcf_stream::field( inA, "min contrast =", minContrastE );
			vcf_stream::object( inA, "shape map =", shapeMapE );
			vcf_stream::object( inA, "ref pose =", refPoseE );
			initializedE = false;
			return inA;
		}
	}
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), 103, true );
	vcf_stream::field( inA, "patch width =", patchWidthE );
	vcf_stream::field( inA, "patch height =", patchHeightE );
	vcf_stream::field( inA, "scan width =", scanWidthE );
	vcf_stream::field( inA, "scan height =", scanHeightE );
	vcf_stream::field( inA, "interpolated warping =", interpolatedWarpingE );
	vcf_stream::field( inA, "warp scale threshold =", warpScaleThresholdE );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	// the shape map, or in data before 1.02 the principal-component map it is built from
	auto readShapeMap = [ & ]()
	{
		if( versionL >= 102 )
		{
			vcf_stream::object( inA, "shape map =", shapeMapE );
			return;
		}
		ebs_ObjectRef pcaL;
		int32 dimL = 0;
		vcf_stream::object( inA, "pca map =", pcaL );
		vcf_stream::field( inA, "dim pca sub space =", dimL );
		// Drops a map left from earlier use, so that data without a pca map ends up with no shape
		// map.
		shapeMapE = ebs_ObjectRef();
		if( pcaL.isEmpty() ) return;
		if( !pcaL->isKindOf( ebs_classIdArrG[ ebs_ObjectSet_ID & 0xFFF ] ) ) throw ert_Error( "%s:\npca map is no object set (%s)", sigL, pcaL->classId().nameE );
		const ebs_ObjectSet& setL = static_cast< const ebs_ObjectSet& >( *pcaL.ptr() );
		// Entry 2 supplies the graph, 516 the mean and 515 the eigenvectors of the shape map built
		// below.
		if( !setL.contains( 2 ) || !setL.contains( 516 ) || !setL.contains( 515 ) ) throw ert_Error( "%s:\npca map lacks its graph, mean or eigenvectors", sigL );
		vpf_EigenShapeMap mapL;
		mapL.refGraphE = setL.object( 2 );
		mapL.avgE = setL.object( 516 );
		mapL.eigenMatE = setL.object( 515 );
		mapL.subDimE = dimL;
		// Checked before it is stored, so an inconsistent map never reaches shapeMapE.
		mapL.checkIntegrity( sigL );
		shapeMapE = mapL;
	};
	// The text branch appends node by node, so whatever the object held before has to go first.
	nodeTagsE.clear();
	secondLabelsE.clear();
	thirdLabelsE.clear();
	nodesE.size( 0 );
	if( tL )
	{
		vcf_stream::object( inA, "feature arr =", featureArrE );
		vcf_stream::field( inA, "outlier distance =", outlierDistanceE );
		readShapeMap();
		auto readNode = [ & ]()
		{
			ebs_String aL, bL, cL;
			ets_Float2DVec pL;
			aL.read( inA );
			bL.read( inA );
			cL.read( inA );
			pL.read( inA );
			nodeTagsE.push_back( aL );
			secondLabelsE.push_back( bL );
			thirdLabelsE.push_back( cL );
			nodesE.append( pL );
		};
		// Two text forms exist: an open list closed by 'end_of_nodes', and a node count followed
		// by that many nodes.
		if( inA.tryRead( "scan nodes:" ) )
		{
			while( !inA.tryRead( "end_of_nodes" ) )
			{
				// Without this test a text cut off before the end mark would never leave the loop
				// through its condition.
				if( inA.eof() ) inA.error( "%s: 'end_of_nodes' expected", sigL );
				readNode();
			}
		}
		else
		{
			int32 nL = 0;
			vcf_stream::field( inA, "nodes =", nL );
			if( nL < 0 || nL > 65536 ) inA.error( "%s: invalid node count %i", sigL, nL );
			for( int32 iL = 0; iL < nL; iL++ ) readNode();
		}
	}
	else
	{
		nodesE.read( inA );
		featureArrE.read( inA );
		inA.read( outlierDistanceE );
		readShapeMap();
		readLabels( inA, secondLabelsE, sigL );
		readLabels( inA, nodeTagsE, sigL );
		readLabels( inA, thirdLabelsE, sigL );
	}
	vcf_stream::field( inA, "weighted position =", weightedPositionE );
	vcf_stream::field( inA, "reset undetected positions =", resetUndetectedPositionsE );
	vcf_stream::field( inA, "keep input nodes =", keepInputNodesE );
	// Data before version 101 lacks these two fields; the defaults keep values of an earlier read
	// from surviving.
	compactFeaturesE = false;
	minContrastE = 0.0f;
	if( versionL >= 101 )
	{
		vcf_stream::field( inA, "compact features =", compactFeaturesE );
		vcf_stream::field( inA, "min contrast =", minContrastE );
	}
	refPoseE = ets_Float3DVec();
	if( versionL >= 103 ) vcf_stream::object( inA, "ref pose =", refPoseE );
	// Must precede filterNodes(), which indexes the tags and second labels by node number.
	checkIntegrity( sigL );
	initializedE = false;
	filterNodes();
	return inA;
}

void vpf_LocalDetector::checkIntegrity( const char* sigA ) const
{
	const size_t nL = size_t( nodesE.size() );
	if( nodeTagsE.size() != nL || secondLabelsE.size() != nL || thirdLabelsE.size() != nL )
		throw ert_Error( "%s:\nthe labels do not fit the %i nodes", sigA, nodesE.size() );
	// the sizes span the search region and its work image
	for( int32 vL : { patchWidthE, patchHeightE, scanWidthE, scanHeightE } )
		if( vL < 0 || vL > 4096 ) throw ert_Error( "%s:\npatch %i x %i or scan %i x %i outside [0, 4096]", sigA, patchWidthE, patchHeightE, scanWidthE, scanHeightE );
	// process() casts the reference graph without a further type test. An empty one passes here
	// and is refused only when process() runs.
	if( !refGraphE.isEmpty() && !refGraphE->isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
		throw ert_Error( "%s:\nreading feature object (%s)", sigA, refGraphE->classId().nameE );
}

// Keeps nodes, tags and features aligned by removing the same indices from each. If no tag is "-",
// nothing is touched and the feature collection keeps its form.
void vpf_LocalDetector::filterNodes() const
{
	bool anyL = false;
	for( const ebs_String& sL : nodeTagsE ) anyL = anyL || sL == "-";
	if( !anyL ) return;
	vpf_LocalDetector& selfL = const_cast< vpf_LocalDetector& >( *this );
	// the kept features, as copies: one collection for a flat feature arr, one per inner collection
	// when the feature arr holds collections (the working array reads both forms one feature per node)
	if( vpf_isCollection( featureArrE.ptr() ) )
	{
		const ebs_ObjectCollection& arrL = static_cast< const ebs_ObjectCollection& >( *featureArrE.ptr() );
		bool nestedL = arrL.size() > 0;
		for( int32 iL = 0; iL < arrL.size() && nestedL; iL++ ) nestedL = vpf_isCollection( &arrL.object( iL ) );
		ebs_ObjectArr keptL;
		// Counts across all inner collections, because the tags are numbered over the whole
		// detector.
		int32 nodeL = 0;
		const auto keepL = [ & ]( const ebs_ObjectCollection& featuresA )
		{
			ebs_ObjectArr innerL;
			// With tags a, -, b and inner collections { f0, f1 } and { f2 }, the result is { f0 }
			// and { f2 }. Features beyond the last tag are kept.
			for( int32 jL = 0; jL < featuresA.size(); jL++, nodeL++ )
				if( nodeL >= int32( nodeTagsE.size() ) || nodeTagsE[ size_t( nodeL ) ] != "-" ) innerL.append() = featuresA.object( jL );
			keptL.append() = innerL;
		};
		if( nestedL )
			for( int32 iL = 0; iL < arrL.size(); iL++ ) keepL( static_cast< const ebs_ObjectCollection& >( arrL.object( iL ) ) );
		else keepL( arrL );
		// Replaced only after the loops, since arrL refers to the collection held here. A flat
		// collection ends up as one inner collection, which nodeFeatures() unpacks again.
		selfL.featureArrE = keptL;
	}
	ege_Cluster2D nodesL;
	std::vector< ebs_String > tagsL, secondL;
	for( int32 iL = 0; iL < nodesE.size(); iL++ )
	{
		if( nodeTagsE[ size_t( iL ) ] == "-" ) continue;
		nodesL.append( nodesE[ iL ] );
		tagsL.push_back( nodeTagsE[ size_t( iL ) ] );
		secondL.push_back( secondLabelsE[ size_t( iL ) ] );
	}
	// The old lists are read up to this point, by the feature filter as well, so they are
	// exchanged last.
	selfL.nodesE = nodesL;
	selfL.nodeTagsE = tagsL;
	selfL.secondLabelsE = secondL;
	// the third labels keep their entries
	initializedE = false;
}

// Declared const, yet it rewrites the whole object through a const_cast; earlier contents are
// lost.
void vpf_LocalDetector::create( const ebs_ObjectCollection& arrA ) const
{
	const char* sigL = "void vpf_LocalDetector::create( const ebs_ObjectCollection& detectorArrE ) const";
	if( arrA.size() == 0 ) throw ert_Error( "%s:\narray is empty", sigL );
	vpf_LocalDetector& selfL = const_cast< vpf_LocalDetector& >( *this );
	// Goes through the general assignment, so entry 0 may itself be a collection of detectors. The
	// further entries must be detectors.
	selfL = arrA.object( 0 );
	for( int32 iL = 1; iL < arrA.size(); iL++ )
	{
		const ebs_Object& oL = arrA.object( iL );
		if( !oL.isKindOf( classId() ) ) throw ert_Error( "%s:\ninvalid detector in array (%s)", sigL, oL.classId().nameE );
		selfL.merge( static_cast< const vde_LocalDetector& >( oL ) );
	}
	initializedE = false;
	filterNodes();
}

void vpf_LocalDetector::merge( const vde_LocalDetector& detectorA )
{
	const char* sigL = "void vpf_LocalDetector::merge( const vde_LocalDetector& detectorA )";
	if( !detectorA.isKindOf( classId() ) ) throw ert_Error( "%s:\nIncorrect detector (%s)", sigL, detectorA.classId().nameE );
	const vpf_LocalDetector& dL = static_cast< const vpf_LocalDetector& >( detectorA );
	// One work image and one scanner serve all nodes in process(), so sizes and warp settings have
	// to agree. Reference graph, shape map, outlier distance and pose are not compared; this
	// detector's own stay in force.
	if( dL.patchWidthE != patchWidthE ) throw ert_Error( "%s:\npatchWidthE differs", sigL );
	if( dL.patchHeightE != patchHeightE ) throw ert_Error( "%s:\npatchHeightE differs", sigL );
	if( dL.scanWidthE != scanWidthE ) throw ert_Error( "%s:\nscanWidthE differs", sigL );
	if( dL.scanHeightE != scanHeightE ) throw ert_Error( "%s:\nscanHeightE differs", sigL );
	if( dL.interpolatedWarpingE != interpolatedWarpingE ) throw ert_Error( "%s:\ninterpolatedWarpingE differs", sigL );
	if( dL.warpScaleThresholdE != warpScaleThresholdE ) throw ert_Error( "%s:\nwarpScaleThresholdE differs", sigL );
	// Both sides need their flattened features, as the loops below read workFeaturesE and not
	// featureArrE.
	init();
	dL.init();
	// one feature per node: this detector's, then the other's
	ebs_ObjectArr featuresL;
	// The features are joined in the same order as the nodes and labels below. Merging 2 nodes
	// into 3 with one feature each makes the other's node 0 node 3, with feature 3.
	for( int32 iL = 0; iL < workFeaturesE.size(); iL++ ) featuresL.append().hold( workFeaturesE.objectPtr( iL ) );
	for( int32 iL = 0; iL < dL.workFeaturesE.size(); iL++ ) featuresL.append().hold( dL.workFeaturesE.objectPtr( iL ) );
	featureArrE = featuresL;
	for( int32 iL = 0; iL < dL.nodesE.size(); iL++ ) nodesE.append( dL.nodesE[ iL ] );
	nodeTagsE.insert( nodeTagsE.end(), dL.nodeTagsE.begin(), dL.nodeTagsE.end() );
	secondLabelsE.insert( secondLabelsE.end(), dL.secondLabelsE.begin(), dL.secondLabelsE.end() );
	thirdLabelsE.insert( thirdLabelsE.end(), dL.thirdLabelsE.begin(), dL.thirdLabelsE.end() );
	// Without clearing the flag, init() would return at once and leave the flattened features of
	// the unmerged detector.
	initializedE = false;
	init();
}

// Builds workFeaturesE, where the index is the node number. It does nothing while the flag is set,
// so code that changes featureArrE has to clear the flag.
void vpf_LocalDetector::init() const
{
	if( initializedE ) return;
	const char* sigL = "void vpf_LocalDetector::init() const";
	workFeaturesE.clear();
	// Having no features is no error here; process() refuses a node without one.
	if( featureArrE.isEmpty() )
	{
		initializedE = true;
		return;
	}
	if( !vpf_isCollection( featureArrE.ptr() ) ) throw ert_Error( "%s:\nfeatureArrE contains wrong object (%s)", sigL, featureArrE->classId().nameE );
	if( compactFeaturesE )
	{
		if( minContrastE < 1.0f )
			throw ert_Error( "%s:\nUse of compact features but minContrastE < 1.0When using compact features keep the contrast limit at or above 1.0 to avoid overflow", sigL );
		ebs_ObjectArr copyL;
		nodeFeatures( static_cast< const ebs_ObjectCollection& >( *featureArrE.ptr() ), copyL );
		// Rectangle features are exchanged for their compact form and other kinds stay as they
		// are.
		for( int32 iL = 0; iL < copyL.size(); iL++ )
			if( copyL.object( iL ).isKindOf( vpf_classId( vpf_RectFeature_ID ) ) ) copyL.set( iL, vpf_CompactRectFeature( copyL.object( iL ) ) );
		// The converted list replaces the model itself, so a later write() stores the compact
		// features.
		const_cast< vpf_LocalDetector& >( *this ).featureArrE = copyL;
	}
	nodeFeatures( static_cast< const ebs_ObjectCollection& >( *featureArrE.ptr() ), workFeaturesE );
	initializedE = true;
}

// Hands out the values of the last process() call, one per scan node; before the first call the
// array is as constructed.
int32 vpf_LocalDetector::confidences( ebs_FloatArr& confArrA ) const
{
	confArrA = confE;
	return confArrA.size();
}

// Tries every window of the region, using the tables process() has bound to the work image, and
// stores the confidence in confE[ iA ]. The result is the centre of the window in work image
// coordinates.
ets_Float2DVec vpf_LocalDetector::scanNode( int32 iA, const ets_Float2DVec& expectedA, float thresholdA ) const
{
	const vpf_Feature& fL = static_cast< const vpf_Feature& >( workFeaturesE.object( iA ) );
	// Half of patch plus scan size to each side leaves as many window positions as the scan size.
	// With patch 24, scan 8 and an expected x of 50, the region is 34 to 66, the corners run from
	// 34 to 41 and the centres from 46 to 53.
	const float hwL = float( patchWidthE + scanWidthE ) / 2.0f, hhL = float( patchHeightE + scanHeightE ) / 2.0f;
	scannerE.region( ets_IntRect( int32( std::lrint( expectedA.x - hwL ) ), int32( std::lrint( expectedA.y - hhL ) ), int32( std::lrint( expectedA.x + hwL ) ),
	                              int32( std::lrint( expectedA.y + hhL ) ) ) );
	double totalL = 0.0, sxL = 0.0, syL = 0.0;
	float bestL = -FLT_MAX;
	ets_Float2DVec cornerL( float( scannerE.x() ), float( scannerE.y() ) );
	do
	{
		const float aL = scannerE.activity( fL, thresholdA );
		// Squeezes the activity into -1 to 1: 100 becomes about 0.46, and the -1 of a rejected
		// window about -0.005, so such a window adds nothing to the total.
		const float rL = float( vpf_tanhHalf( 0.01 * double( aL ) ) );
		if( rL > 0.0f )
		{
			totalL += rL;
			if( weightedPositionE )
			{
				sxL += double( rL ) * scannerE.x();
				syL += double( rL ) * scannerE.y();
			}
		}
		// The comparison is strict, so among equal windows the first in scan order wins.
		if( rL > bestL )
		{
			bestL = rL;
			cornerL = ets_Float2DVec( float( scannerE.x() ), float( scannerE.y() ) );
		}
	} while( scannerE.next( 1 ) );
	// The confidence is a sum over positive windows and can exceed 1; without any positive window
	// it is the best response, zero or negative.
	confE[ iA ] = totalL > 0.0 ? float( totalL ) : bestL;
	const ets_Float2DVec halfL( float( patchWidthE ) / 2.0f, float( patchHeightE ) / 2.0f );
	// Mean corner weighted by response: x = 10 with 0.2 and x = 12 with 0.6 give 9.2 / 0.8 = 11.5.
	// Without a positive response there is no weight to divide by, and the best window is used.
	if( weightedPositionE && totalL > 0.0 ) return ets_Float2DVec( float( sxL / totalL ), float( syL / totalL ) ) + halfL;
	return cornerL + halfL;
}

float vpf_LocalDetector::process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	init();
	if( refGraphE.isEmpty() ) throw ert_Error( "%s:\nref graph missing", processSigG );
	const int32 nL = nodesE.size();
	if( nL == 0 ) throw ert_Error( "%s:\nno scan nodes", processSigG );
	// scanNode() casts the node's entry to a feature without testing it, so every node is checked
	// before any work starts.
	for( int32 iL = 0; iL < nL; iL++ )
		if( iL >= workFeaturesE.size() || workFeaturesE.objectPtr( iL ).isNull() || !vpf_isFeature( workFeaturesE.objectPtr( iL ).ptr() ) )
			throw ert_Error( "%s:\nno feature for scan node %i", processSigG, iL );
	const egp_SpatialGraph& refL = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );

	// the search frame and its work image
	const float mxL = float( patchWidthE + scanWidthE ) / 2.0f + 1.0f, myL = float( patchHeightE + scanHeightE ) / 2.0f + 1.0f;
	// The margins are one pixel more than scanNode() reaches from an expected position: 17 for
	// patch 24 and scan 8.
	vde_NodeSearchFrame frameL = vde_nodeSearchFrame( inGraphA, refL, nodesE, mxL, myL, processSigG );
	const ege_Cluster2D& expectedL = frameL.expected;
	eim_warpByteImage( workE, imageA, frameL.alt, frameL.width, frameL.height, warpBufferE, warpScaleThresholdE, interpolatedWarpingE );

	// every node searched around its expected position
	scannerE.patchWidthE = patchWidthE;
	scannerE.patchHeightE = patchHeightE;
	// The tables are built once per image and shared by all node searches; each search only sets
	// its own region.
	scannerE.assign( workE );
	// Sized before the loop because scanNode() writes its entry by index.
	confE.size( nL );
	// Squared pixel count times squared contrast, the scale of the scanner's variance term, so a
	// window passes when its deviation exceeds minContrastE. For 24 x 24 and a contrast of 1 this
	// is 576 * 576 = 331776.
	const float tL = float( patchWidthE * patchHeightE ) * minContrastE * ( float( patchWidthE * patchHeightE ) * minContrastE );
	ege_Cluster2D foundL;
	foundL.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) foundL[ iL ] = scanNode( iL, expectedL[ iL ], tL );

	const float qualityL = vde_followNodes( frameL, foundL, confE, outlierDistanceE, resetUndetectedPositionsE, inGraphA, keepInputNodesE );
	egp_SpatialGraph& workGraphL = frameL.graph;
	// The shape map is optional. It writes to a separate graph, as workGraphL is its input.
	if( !shapeMapE.isEmpty() )
	{
		if( !shapeMapE->isKindOf( egp_cid( egp_SpatialMap_ID ) ) ) throw ert_Error( "%s:\nwrong shape map attached (%s)", processSigG, shapeMapE->classId().nameE );
		egp_SpatialGraph mappedL;
		static_cast< const egp_SpatialMap& >( *shapeMapE.ptr() ).map( workGraphL, mappedL );
		workGraphL = mappedL;
	}
	// The output is first written here, so an error thrown further up leaves the caller's graph as
	// it was.
	outGraphA = workGraphL;
	// Set after the assignment, which would otherwise replace it with the matrix of the working
	// graph.
	outGraphA.principalMatE = vde_poseMat( refPoseE, 0 );
	return qualityL;
}

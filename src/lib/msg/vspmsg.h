#define VSPMSG_M_VERSION 0 /* "5.0.0" */
// vspmsg.h -- the messages of plot set-up: the source of the message file
// "vspmsg.vmb" (compiled by qxmsgc).  The version line above must stay the
// first line.
//
// Most entries are words: the keywords and symbolic values of device
// description and instance files and the settings words, each a Status text
// whose word is what follows the severity bracket.  The word tables of
// vspDevInfo.cc give each its constant; the macro names below carry the
// constant (VSPMSG_KW_23 is the keyword of constant 23).  The others are
// messages; the comment after a text names the arguments a caller passes.

#pragma once

#define VSPMSG_M_TOOL -1 /* "vspmsg" */
#define VSPMSG_M_TOOLVERSION -2 /* "5.0" */

// The name under which plot set-up opens this file.
#define VSPMSG_FILE "vspmsg"

#define VSPMSG_GQ_SPOOLED 1580 /* "[I]%s was sent to the print queue %s." */
// string file, string queue
#define VSPMSG_GQ_TARGET 1581 /* "[I]The plot goes to a print queue through a file of its own." */
#define VSPMSG_PORT_FILE 1592 /* "[S]FILE" */
#define VSPMSG_GQ_NOQUEUE 1593 /* "[E]%s was not printed: there is no print queue %s." */
// string file, string queue
#define VSPMSG_GQ_NOFILE 1594 /* "[E]%s cannot be read; nothing was sent to the print queue %s." */
// string file, string queue
#define VSPMSG_GQ_REFUSED 1595 /* "[E]%s was not printed: the print queue %s refuses jobs." */
// string file, string queue
#define VSPMSG_GQ_NOLP 1596 /* "[E]%s was not printed: there is no lp command to reach the print queue %s." */
// string file, string queue
#define VSPMSG_GQ_FAILED 1597 /* "[E]The print queue %2$s did not take the job: %1$s" */
// string the spooler's detail, string queue
#define VSPMSG_SET_BADPATH 2500 /* "[E]%s is not a valid file name." */
// string value
#define VSPMSG_SET_REFUSED 2501 /* "[E]The value %s is refused." */
// string value
#define VSPMSG_SET_NODIR 3501 /* "[E]The directory %s does not exist." */
// string directory
#define VSPMSG_SET_NODEFAULT 3504 /* "[E]This setting has no default." */
#define VSPMSG_KW_48 4303 /* "[S]PROJECTDIR" */
#define VSPMSG_DEV_62 4304 /* "[S]NULLDEVICE" */
#define VSPMSG_KW_47 4305 /* "[S]STRING3" */
#define VSPMSG_KW_46 4306 /* "[S]OVERSCORE" */
#define VSPMSG_KW_45 4307 /* "[S]TILEPAPER" */
#define VSPMSG_KW_0 4308 /* "[S]DEVICE" */
#define VSPMSG_KW_1 4309 /* "[S]TYPE" */
#define VSPMSG_KW_2 4310 /* "[S]PLATFORMS" */
#define VSPMSG_KW_23 4311 /* "[S]HANDSHAKE" */
#define VSPMSG_KW_3 4312 /* "[S]DOTSPERINCHX" */
#define VSPMSG_KW_4 4313 /* "[S]DOTSPERINCHY" */
#define VSPMSG_KW_5 4314 /* "[S]SWITCH1" */
#define VSPMSG_KW_6 4315 /* "[S]SWITCH2" */
#define VSPMSG_KW_7 4316 /* "[S]FEEDABLE" */
#define VSPMSG_KW_8 4317 /* "[S]CUSTOMMIN" */
#define VSPMSG_KW_9 4318 /* "[S]CUSTOMMAX" */
#define VSPMSG_KW_10 4319 /* "[S]PAPER" */
#define VSPMSG_KW_11 4320 /* "[S]AREA" */
#define VSPMSG_KW_12 4321 /* "[S]RESERVED1" */
#define VSPMSG_KW_13 4322 /* "[S]RESERVED2" */
#define VSPMSG_KW_14 4323 /* "[S]RESERVED3" */
#define VSPMSG_KW_16 4324 /* "[S]RESERVED4" */
#define VSPMSG_KW_15 4325 /* "[S]CAPABILITY" */
#define VSPMSG_KW_17 4326 /* "[S]SHEET" */
#define VSPMSG_KW_18 4327 /* "[S]DOTSPERMMX" */
#define VSPMSG_KW_19 4328 /* "[S]DOTSPERMMY" */
#define VSPMSG_KW_20 4329 /* "[S]METRIC" */
#define VSPMSG_KW_21 4330 /* "[S]NUMBER1" */
#define VSPMSG_KW_22 4331 /* "[S]NUMBER2" */
#define VSPMSG_KW_24 4332 /* "[S]FEEDSHEETS" */
#define VSPMSG_KW_25 4333 /* "[S]PENWIDTH" */
#define VSPMSG_KW_26 4334 /* "[S]REAL2" */
#define VSPMSG_KW_27 4335 /* "[S]NUMBER3" */
#define VSPMSG_KW_28 4336 /* "[S]FONTS" */
#define VSPMSG_KW_29 4337 /* "[S]FACTORX" */
#define VSPMSG_KW_30 4338 /* "[S]FACTORY" */
#define VSPMSG_KW_31 4339 /* "[S]MAP1" */
#define VSPMSG_KW_32 4340 /* "[S]PLACER" */
#define VSPMSG_KW_33 4341 /* "[S]TRANSER" */
#define VSPMSG_KW_34 4342 /* "[S]STRING1" */
#define VSPMSG_KW_35 4343 /* "[S]STRING2" */
#define VSPMSG_KW_36 4344 /* "[S]NUMBER4" */
#define VSPMSG_KW_37 4345 /* "[S]LINEWIDTH" */
#define VSPMSG_KW_38 4346 /* "[S]MAP2" */
#define VSPMSG_KW_39 4347 /* "[S]INIT" */
#define VSPMSG_KW_40 4348 /* "[S]TERM" */
#define VSPMSG_KW_41 4349 /* "[S]PORT" */
#define VSPMSG_KW_42 4350 /* "[S]SWITCH3" */
#define VSPMSG_HS_1 4351 /* "[S]XONXOFF" */
#define VSPMSG_HS_2 4352 /* "[S]ENQACK" */
#define VSPMSG_HS_4 4353 /* "[S]RTSCTS" */
#define VSPMSG_HS_8 4354 /* "[S]DTRDSR" */
#define VSPMSG_HS_16 4355 /* "[S]POLLED" */
#define VSPMSG_DEV_0 4356 /* "[S]GENERIC" */
#define VSPMSG_DEV_1 4357 /* "[S]POSTSCRIPT" */
#define VSPMSG_DEV_2 4358 /* "[S]EPSF" */
#define VSPMSG_DEV_3 4359 /* "[S]PENPLOT" */
#define VSPMSG_DEV_4 4360 /* "[S]FLATBED" */
#define VSPMSG_DEV_5 4361 /* "[S]DRUMPLOT" */
#define VSPMSG_DEV_6 4362 /* "[S]PENPLOTWIDE" */
#define VSPMSG_DEV_7 4363 /* "[S]INKJET" */
#define VSPMSG_DEV_8 4364 /* "[S]INKJETCOLOR" */
#define VSPMSG_DEV_9 4365 /* "[S]LASER" */
#define VSPMSG_DEV_10 4366 /* "[S]LASERWIDE" */
#define VSPMSG_DEV_11 4367 /* "[S]DOTMATRIX" */
#define VSPMSG_DEV_12 4368 /* "[S]DOTMATRIXWIDE" */
#define VSPMSG_DEV_13 4369 /* "[S]THERMAL" */
#define VSPMSG_DEV_14 4370 /* "[S]ELECTROSTAT" */
#define VSPMSG_DEV_15 4371 /* "[S]ELECTROSTATC" */
#define VSPMSG_DEV_17 4372 /* "[S]RASTERFILE" */
#define VSPMSG_DEV_20 4373 /* "[S]BITMAP" */
#define VSPMSG_DEV_21 4374 /* "[S]PIXMAP" */
#define VSPMSG_DEV_22 4375 /* "[S]FAXGROUP3" */
#define VSPMSG_DEV_23 4376 /* "[S]FAXGROUP4" */
#define VSPMSG_DEV_24 4377 /* "[S]FILMREC" */
#define VSPMSG_DEV_25 4378 /* "[S]SLIDEREC" */
#define VSPMSG_DEV_26 4379 /* "[S]MICROFILM" */
#define VSPMSG_DEV_27 4380 /* "[S]CUTTER" */
#define VSPMSG_DEV_28 4381 /* "[S]ENGRAVER" */
#define VSPMSG_DEV_29 4382 /* "[S]VECTORTERM" */
#define VSPMSG_DEV_30 4383 /* "[S]RASTERTERM" */
#define VSPMSG_DEV_31 4384 /* "[S]STORAGETUBE" */
#define VSPMSG_DEV_32 4385 /* "[S]LINEPRINTER" */
#define VSPMSG_DEV_33 4386 /* "[S]PHOTOPLOT" */
#define VSPMSG_DEV_34 4387 /* "[S]PHOTOPLOTXL" */
#define VSPMSG_DEV_35 4388 /* "[S]SOLIDINK" */
#define VSPMSG_DEV_36 4389 /* "[S]WAXTHERMAL" */
#define VSPMSG_DEV_37 4390 /* "[S]DYESUB" */
#define VSPMSG_DEV_38 4391 /* "[S]LEDPRINTER" */
#define VSPMSG_DEV_39 4392 /* "[S]IONPRINTER" */
#define VSPMSG_DEV_40 4393 /* "[S]CAMERA" */
#define VSPMSG_DEV_41 4394 /* "[S]TABLETPLOT" */
#define VSPMSG_DEV_42 4395 /* "[S]ROLLPLOT" */
#define VSPMSG_DEV_43 4396 /* "[S]SHEETPLOT" */
#define VSPMSG_DEV_44 4397 /* "[S]BELTPLOT" */
#define VSPMSG_DEV_45 4398 /* "[S]GRAVURE" */
#define VSPMSG_DEV_46 4399 /* "[S]OFFSETPRESS" */
#define VSPMSG_DEV_49 4400 /* "[S]VECTORFILE" */
#define VSPMSG_DEV_50 5401 /* "[S]DRAWFILE" */
#define VSPMSG_DEV_47 5402 /* "[S]PENPLOTXL" */
#define VSPMSG_DEV_48 5403 /* "[S]PENPLOTS" */
#define VSPMSG_DEV_51 5404 /* "[S]META" */
#define VSPMSG_DEV_52 5405 /* "[S]PENPLOTC" */
#define VSPMSG_DEV_53 5406 /* "[S]INKPLOT" */
#define VSPMSG_DEV_54 5407 /* "[S]PENPLOTCW" */
#define VSPMSG_DEV_55 5408 /* "[S]LASERCOLOR" */
#define VSPMSG_DEV_56 5409 /* "[S]LASERDUPLEX" */
#define VSPMSG_DEV_57 5410 /* "[S]SHIFTPLOT" */
#define VSPMSG_DEV_58 5411 /* "[S]BANNER" */
#define VSPMSG_DEV_59 5412 /* "[S]LABELPRINT" */
#define VSPMSG_DEV_60 5413 /* "[S]SCREENDUMP" */
#define VSPMSG_TYPE_0 5414 /* "[S]VECTOR" */
#define VSPMSG_TYPE_1 5415 /* "[S]RASTER" */
#define VSPMSG_TYPE_2 5416 /* "[S]HYBRID" */
#define VSPMSG_TYPE_3 5417 /* "[S]SPOOLED" */
#define VSPMSG_PLATFORM_1 5418 /* "[S]BIGENDIAN" */
#define VSPMSG_PLATFORM_2 5419 /* "[S]LITTLEENDIAN" */
#define VSPMSG_PLATFORM_4 5420 /* "[S]WIDEWORD" */
#define VSPMSG_PLATFORM_7 5421 /* "[S]ALLPLATFORMS" */
#define VSPMSG_BOOL_1 5422 /* "[S]TRUE" */
#define VSPMSG_BOOL_0 5423 /* "[S]FALSE" */
#define VSPMSG_YESNO_1 5424 /* "[S]YES" */
#define VSPMSG_YESNO_0 5425 /* "[S]NO" */
#define VSPMSG_ONOFF_1 5426 /* "[S]ON" */
#define VSPMSG_ONOFF_0 5427 /* "[S]OFF" */
#define VSPMSG_CAP_1 5428 /* "[S]ARC" */
#define VSPMSG_CAP_2 5429 /* "[S]NOARC" */
#define VSPMSG_CAP_3 5430 /* "[S]TEXT" */
#define VSPMSG_CAP_4 5431 /* "[S]NOTEXT" */
#define VSPMSG_CAP_5 5432 /* "[S]CIRCLE" */
#define VSPMSG_CAP_6 5433 /* "[S]NOCIRCLE" */
#define VSPMSG_CAP_7 5434 /* "[S]FILL" */
#define VSPMSG_CAP_8 5435 /* "[S]NOFILL" */
#define VSPMSG_CAP_9 5436 /* "[S]DASH" */
#define VSPMSG_CAP_10 5437 /* "[S]NODASH" */
#define VSPMSG_CAP_11 5438 /* "[S]CLIP" */
#define VSPMSG_CAP_12 5439 /* "[S]NOCLIP" */
#define VSPMSG_CAP_13 5440 /* "[S]WIDTH" */
#define VSPMSG_CAP_14 5441 /* "[S]NOWIDTH" */
#define VSPMSG_CAP_15 5442 /* "[S]COLOR" */
#define VSPMSG_CAP_16 5443 /* "[S]NOCOLOR" */
#define VSPMSG_CAP_17 5444 /* "[S]HATCH" */
#define VSPMSG_CAP_18 5445 /* "[S]NOHATCH" */
#define VSPMSG_CAP_19 5446 /* "[S]ELLIPSE" */
#define VSPMSG_CAP_20 5447 /* "[S]NOELLIPSE" */
#define VSPMSG_PORT_8 5455 /* "[S]SERIAL1" */
#define VSPMSG_PORT_9 5456 /* "[S]SERIAL2" */
#define VSPMSG_PORT_10 5457 /* "[S]PARALLEL" */
#define VSPMSG_PORT_7 5459 /* "[S]FILE" */
#define VSPMSG_META_0 5460 /* "[S]MHEADER" */
#define VSPMSG_META_1 5461 /* "[S]MLINE" */
#define VSPMSG_META_2 5462 /* "[S]MPOLYLINE" */
#define VSPMSG_META_3 5463 /* "[S]MPOLYGON" */
#define VSPMSG_META_4 5464 /* "[S]MARC" */
#define VSPMSG_META_5 5465 /* "[S]MCIRCLE" */
#define VSPMSG_META_6 5466 /* "[S]MELLIPSE" */
#define VSPMSG_META_7 5467 /* "[S]MTEXT" */
#define VSPMSG_META_8 5468 /* "[S]MCOLOR" */
#define VSPMSG_META_9 5469 /* "[S]MWIDTH" */
#define VSPMSG_META_10 5470 /* "[S]MSTYLE" */
#define VSPMSG_META_11 5471 /* "[S]MFONT" */
#define VSPMSG_META_12 5472 /* "[S]MCLIP" */
#define VSPMSG_META_13 5473 /* "[S]MFILL" */
#define VSPMSG_META_14 5474 /* "[S]MMARKER" */
#define VSPMSG_META_15 5475 /* "[S]MIMAGE" */
#define VSPMSG_META_16 5476 /* "[S]MGROUP" */
#define VSPMSG_META_17 5477 /* "[S]MENDGROUP" */
#define VSPMSG_META_18 5478 /* "[S]MCOMMENT" */
#define VSPMSG_META_19 5479 /* "[S]MPAGE" */
#define VSPMSG_META_20 5480 /* "[S]MFINISH" */
#define VSPMSG_PCNT_0 5481 /* "[S]NOPERCENT" */
#define VSPMSG_PCNT_1 5482 /* "[S]QUARTER" */
#define VSPMSG_PCNT_2 5483 /* "[S]HALF" */
#define VSPMSG_PCNT_3 5484 /* "[S]THREEQUARTERS" */
#define VSPMSG_PCNT_4 5485 /* "[S]WHOLE" */
#define VSPMSG_SET_1 5486 /* "[S]OUTFILE" */
#define VSPMSG_SET_2 5487 /* "[S]VIEW" */
#define VSPMSG_SET_3 5488 /* "[S]PORT" */
#define VSPMSG_SET_4 5489 /* "[S]SCALE" */
#define VSPMSG_SET_5 5490 /* "[S]ROTATION" */
#define VSPMSG_SET_6 5491 /* "[S]BESTFIT" */
#define VSPMSG_SET_7 5492 /* "[S]ENABLE" */
#define VSPMSG_SET_8 5493 /* "[S]DISABLE" */
#define VSPMSG_SET_9 5494 /* "[S]PAPER" */
#define VSPMSG_SET_10 5495 /* "[S]DIRECTORY" */
#define VSPMSG_SET_11 5496 /* "[S]CUSTOM" */
#define VSPMSG_SET_12 5497 /* "[S]HANDSHAKE" */
#define VSPMSG_SET_13 5498 /* "[S]FONT" */
#define VSPMSG_SET_14 5499 /* "[S]VALUE" */
#define VSPMSG_SET_15 5500 /* "[S]CORNER" */
#define VSPMSG_SET_16 5501 /* "[S]FITRECT" */
#define VSPMSG_SET_17 5502 /* "[S]DEVICE" */
#define VSPMSG_SET_18 5503 /* "[S]ARCMODE" */
#define VSPMSG_SET_19 5504 /* "[S]TEXTMODE" */
#define VSPMSG_SET_20 5505 /* "[S]CIRCLEMODE" */
#define VSPMSG_SET_21 5506 /* "[S]FILLMODE" */
#define VSPMSG_SET_22 5507 /* "[S]DASHMODE" */
#define VSPMSG_SET_23 5508 /* "[S]SPARE" */
#define VSPMSG_SET_24 5509 /* "[S]WIDTHMODE" */
#define VSPMSG_SET_25 5510 /* "[S]COLORMODE" */
#define VSPMSG_SET_26 5511 /* "[S]HATCHMODE" */
#define VSPMSG_SET_27 5512 /* "[S]ELLIPSEMODE" */
#define VSPMSG_SET_28 5513 /* "[S]MARGINS" */
#define VSPMSG_SET_29 5514 /* "[S]FEEDSHEETS" */
#define VSPMSG_SET_30 5515 /* "[S]LINEWIDTH" */
#define VSPMSG_SET_31 5516 /* "[S]BLANK" */
#define VSPMSG_SET_32 5517 /* "[S]INITSTRING" */
#define VSPMSG_SET_33 5518 /* "[S]TERMSTRING" */
#define VSPMSG_SET_34 5519 /* "[S]TILES" */
#define VSPMSG_SET_35 5520 /* "[S]SWITCH" */
#define VSPMSG_READ_LINE 5545 /* "[E]Device description, line %d:" */
// int line number
#define VSPMSG_READ_HANDSHAKE 5546 /* "[E]%s is not a handshake word." */
// string word
#define VSPMSG_READ_NOTPOSITIVE 5547 /* "[E]Dots per unit must be above 0; %s is refused and 1.0 kept." */
// string word
#define VSPMSG_READ_PLATFORM 5548 /* "[E]%s is not a platform word." */
// string word
#define VSPMSG_READ_NOPLATFORM 5549 /* "[E]The platform line names no platform." */
#define VSPMSG_READ_FONTS 5550 /* "[E]More than 30 fonts: the rest of the line is dropped." */
#define VSPMSG_READ_NOPAPERNAME 5551 /* "[E]The paper name is missing." */
#define VSPMSG_READ_PAPEREND 5552 /* "[E]A sheet line ends a paper entry whose name or area was not given." */
#define VSPMSG_READ_CAPABILITY 5553 /* "[E]%s is not a capability word." */
// string word
#define VSPMSG_READ_ARGSLONG 5554 /* "[E]The argument text would pass 299 characters: the line is dropped." */
#define VSPMSG_READ_MAPFIRST 5555 /* "[E]Bad first number in the map entry %s." */
// string entry
#define VSPMSG_READ_MAPSECOND 5556 /* "[E]Bad second number or value in the map entry %s." */
// string entry
#define VSPMSG_READ_INTJUNK 5557 /* "[E]%s is not an integer." */
// string word
#define VSPMSG_READ_INTMISSING 5558 /* "[E]An integer is missing." */
#define VSPMSG_READ_NUMJUNK 5559 /* "[E]%s is not a number." */
// string word
#define VSPMSG_READ_NUMMISSING 5560 /* "[E]A number is missing." */
#define VSPMSG_READ_BADWORD 5561 /* "[E]%s is not a word this keyword takes." */
// string word
#define VSPMSG_READ_WORDMISSING 5562 /* "[E]A word is missing." */
#define VSPMSG_READ_LINELONG 5563 /* "[E]The line is longer than 255 characters and is dropped." */
#define VSPMSG_READ_PAPERS 5564 /* "[E]More than 20 papers: this paper entry is dropped." */
#define VSPMSG_SET_NOCREATE 5565 /* "[E]The file %s cannot be created." */
// string path
#define VSPMSG_SET_NEWDIR 5566 /* "[S]The output directory is now %s." */
// string directory
#define VSPMSG_INFO_UNITS 5567 /* "[E]Plot units must be above 0, not %d." */
// int units
#define VSPMSG_INFO_EXTENT 5568 /* "[E]A plot extent must be a finite number, not %f." */
// double value
#define VSPMSG_SET_EMPTY 5569 /* "[E]A settings line needs a settings word." */
#define VSPMSG_SET_36 5582 /* "[S]SHEETNAME" */
#define VSPMSG_SET_37 5583 /* "[S]BORDERS" */
#define VSPMSG_SET_UNKNOWN 5584 /* "[E]%s is not a settings word." */
// string word
#define VSPMSG_SET_AMBIGUOUS 5585 /* "[E]%s is the beginning of more than one settings word." */
// string word
#define VSPMSG_SET_NODEVICE 5586 /* "[E]There is no device %s." */
// string value
#define VSPMSG_KW_43 5587 /* "[S]OUTDIR" */
#define VSPMSG_KW_44 5589 /* "[S]NUMBER5" */
#define VSPMSG_SET_DISABLED 5590 /* "[E]Plotting is disabled." */
#define VSPMSG_DEV_61 5591 /* "[S]WINDOWDUMP" */
#define VSPMSG_CAP_21 5592 /* "[S]BOX" */
#define VSPMSG_CAP_22 5593 /* "[S]NOBOX" */
#define VSPMSG_SET_38 5594 /* "[S]BOXMODE" */
#define VSPMSG_SET_BADVALUE 5597 /* "[E]The %s value %s is refused." */
// string setting, string value
#define VSPMSG_PLOT_DISABLED 5598 /* "[W]Plotting is disabled: the device descriptions (devdes) or the instance file of the plot directory cannot be read or made, or are damaged." */
#define VSPMSG_CAP_23 5599 /* "[S]RASTERIMAGE" */
#define VSPMSG_FN_ITEM 5600 /* "[E]%s has no item %d: its items are numbered 1 to %d." */
// string function, int item, int count
#define VSPMSG_FN_NONAME 5601 /* "[E]A paper name cannot be empty." */
#define VSPMSG_FN_PAPERS 5602 /* "[E]The paper name %s is refused: the device's 20 papers have other names." */
// string name
#define VSPMSG_FN_TILESIZE 5603 /* "[E]A tile must be above 0 and below 10000 wide and high, not %f by %f." */
// double width, double height
#define VSPMSG_FN_TILERANGE 5604 /* "[E]The part of a tile plotted must be above 0 and at most 1, not %f." */
// double range
#define VSPMSG_DAMAGED 5620 /* "[W]%s is damaged and is not used." */
// string path
#define VSPMSG_GQ_NOSPOOLER 5621 /* "[E]%s was not printed: the spooler qxspool for the print queue %s cannot be run." */
// string file, string queue
#define VSPMSG_SET_39 6485 /* "[S]PROJECTDIR" */
